/*
 * Holds two compile-time word lists in which the place of a word, not its text, is what counts. A
 * position n stands for the element at n - 1, so 0 names no word and has to be refused before the
 * subtraction. Both lists are alphabetical; putting a new word in its alphabetical place moves
 * every word after it by one and changes the names that the old positions give.
 */
#pragma once

#include <array>
#include <string_view>

// The two lists that a player too young for a free name picks a name from. The client sends positions, counted from 1,
// and the server builds the same name from them, so the two must agree word for word.
namespace wire::names {

// Positions run from 1, "Active", to 106, "Youthful". The size is written out: one word too many
// fails to compile, but one too few compiles and leaves an empty view at the end, so the size must
// change together with the words.
inline constexpr std::array<std::string_view, 106> kAdjectives{
    "Active",     "Alert",      "Amazing",   "Artsy",      "Bashful",   "Beautiful",  "Best",       "Big",
    "Blue",       "Bold",       "Brave",     "Calm",       "Charming",  "Clear",      "Clever",     "Cold",
    "Complex",    "Confident",  "Cool",      "Courageous", "Creative",  "Crystal",    "Cute",       "Daring",
    "Dedicated",  "Despicable", "Exuberant", "Famous",     "Fanatic",   "Fantastic",  "Fast",       "Funny",
    "Gentle",     "Ginormous",  "Gleaming",  "Glittery",   "Golden",    "Green",      "Grumpy",     "Handsome",
    "Helpful",    "Honorable",  "Huge",      "Icy",        "Impatient", "Impressive", "Incredible", "Indigo",
    "Infamous",   "Kind",       "Large",     "Lazy",       "Lovable",   "Meddling",   "Mighty",     "Mindful",
    "Monstrous",  "Old",        "Orange",    "Outrageous", "Patient",   "Pink",       "Plastic",    "Pompous",
    "Powerful",   "Proud",      "Purple",    "Quick",      "Quiet",     "Quirky",     "Red",        "Rocky",
    "Sassy",      "Shaky",      "Sharp",     "Shiny",      "Shocking",  "Short",      "Silent",     "Silly",
    "Silver",     "Sizzling",   "Skeptical", "Sleepy",     "Sly",       "Small",      "Smart",      "Smooth",
    "Sneaky",     "Speedy",     "Spicy",     "Strong",     "Super",     "Surprising", "Sweet",      "Tall",
    "Thoughtful", "Tiny",       "Wacky",     "Wicked",     "Wild",      "Wise",       "Wonderful",  "Yellow",
    "Young",      "Youthful",
};

// Has its own numbering, 1 to 101, so a position means nothing without its list: "Crystal" is 21
// here and 22 among the adjectives. A range check needs this list's own size, as 102 to 106 are
// valid for the adjectives alone.
inline constexpr std::array<std::string_view, 101> kNouns{
    "Adventurer", "Agent",     "Alien",   "Angel",   "Archer",    "Artist",    "Astronaut", "Athlete",  "Avenger",
    "Bear",       "Beetle",    "Boxer",   "Bunny",   "Butterfly", "Captain",   "Cat",       "Champion", "Character",
    "Companion",  "Conqueror", "Crystal", "Denizen", "Detective", "Diamond",   "Dinosaur",  "Doctor",   "Dog",
    "Dragon",     "Dreamer",   "Dwarf",   "Dweller", "Eagle",     "Elf",       "Explorer",  "Fan",      "Fiend",
    "Fighter",    "Fox",       "Friend",  "Gamer",   "Gecko",     "Gem",       "Hero",      "Hunter",   "Joker",
    "King",       "Kitten",    "Knight",  "Koala",   "Leader",    "Legend",    "Lizard",    "Mage",     "Master",
    "Mentor",     "Mermaid",   "Miner",   "Mustang", "Ninja",     "Ocean",     "Officer",   "Pancake",  "Panda",
    "Penguin",    "Pilot",     "Pirate",  "Plant",   "Pony",      "Porcupine", "Prince",    "Princess", "Protector",
    "Puppy",      "Quail",     "Queen",   "Robot",   "Rock",      "Rocket",    "Rover",     "Sailor",   "Samurai",
    "Scout",      "Sensei",    "Shark",   "Shell",   "Shield",    "Spider",    "Spirit",    "Stallion", "Support",
    "Teacher",    "Teammate",  "Tiger",   "Titan",   "Traveler",  "Unicorn",   "Viking",    "Villain",  "Whale",
    "Wizard",     "Wrestler",
};

} // namespace wire::names
