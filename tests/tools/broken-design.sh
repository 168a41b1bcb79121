#!/bin/sh
# Breaks a copy of the design tables in several ways, and expects the content check to name each with file and line.
# Usage: broken-design.sh CHECKER ASSETS-FOLDER
set -eu

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$2/design" "$2/texts" "$2/bundles.csv" "$copy"

printf 'pack_id,grunt_id\n1..10,21\n100,77\n' >"$copy/design/pack_grunt.csv"
printf 'id,name,enabled\n21,Pyrrhax,1\n78,Nobody,1\n' >"$copy/design/grunts.csv"
printf 'gearset_id,item_id\n11,1..7\n' >"$copy/design/gearset_item.csv"
printf 'monster_health,max_round\n1.05,30000\n' >"$copy/design/game_constants.csv"
printf '1,12,,1\n' >>"$copy/design/quest_rewards.csv"

if "$1" "$copy" >"$copy/report" 2>&1; then
    echo "the check passed a broken design"
    exit 1
fi

while read -r fault; do
    grep -q "$fault" "$copy/report" || { echo "not reported: $fault"; exit 1; }
done <<'FAULTS'
pack_grunt.csv:3: grunt_id 77 is not in grunts
grunts.csv:1: the game needs an enabled row with the id 3
grunts.csv:3: no text DisplayName_Grunts78
grunts.csv:3: no document Bundles/Units/Enemies/Grunt78/Data
grunts.csv:3: Grunt78 must be either in LocalDataManager or in bundles.csv
gearset_item.csv:1: the lessons need a row with gearset_id 151, item_id 194
bosses.csv:[0-9]*: the name is taken
gearsets.csv:2: has 7 rows in gearset_item
game_constants.csv:2: monster_health must be above 1.08
game_constants.csv:2: max_round needs 10 stages in zone 2
quest_rewards.csv:24: resource_id 0 is not in relics
FAULTS
