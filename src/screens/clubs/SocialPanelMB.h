#pragma once

#include "app/Prelude.h"

/// The hook of the club screen's template, where guided lessons meet the screen; it does nothing by itself.
class SocialPanelMB : public Component {};
