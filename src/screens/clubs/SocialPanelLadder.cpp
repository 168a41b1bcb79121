// The club ladder view and its seasons.

#include "screens/clubs/SocialPanel.h"

// The ladder's rules and drawing are their own work; until then the view shows its template.
void SocialPanel::LadderUpdateTime() {}

void SocialPanel::_LadderLoad() {}

void SocialPanel::_LadderUpdateUI() {}
