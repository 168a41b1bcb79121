#pragma once

#include "app/Prelude.h"
#include "content/design/SQL.h"

/// Base of the seven components through which the game reads the design database. Each lives for the whole run on a
/// node named after its class. A lookup without a row gives none, or an empty list.
class Values : public Component {
public:
    /// Makes this the component's `self`; called each time the design database has been opened.
    virtual void Init() = 0;
    /// Reads again whatever the component keeps from the database.
    virtual void RefreshDatabase() {}
};
