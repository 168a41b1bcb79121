#pragma once

#include "app/Prelude.h"

/// Holds a plain object for as long as a node's memory lasts, which is to the end of the frame in which the node is
/// destroyed. That is what lets a panel or popup close inside one of its own methods.
class KeepAlive : public Component {
public:
    static void Attach(Node& node, std::shared_ptr<void> object) { node.Add<KeepAlive>()->mObject = std::move(object); }

private:
    std::shared_ptr<void> mObject;
};
