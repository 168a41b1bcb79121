#pragma once

#include "app/Prelude.h"
#include "engine/input/Pointers.h"

/// A team slot of the heroes screen, onto which heroes are dropped. Its node is named after the slot's number.
class TeamSlotUI : public Component, public DropHandler {
public:
    void OnDrop(const PointerEvent& event) override;

private:
    int _Index() const;
};

/// A roster cell, whose hero takes the place of a team hero that is dropped on it.
class RosterSlotUI : public Component, public DropHandler {
public:
    void SetID(int id) { mHeroID = id; }
    void OnDrop(const PointerEvent& event) override;

private:
    int mHeroID = 0;
};
