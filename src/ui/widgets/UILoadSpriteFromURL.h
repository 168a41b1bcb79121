#pragma once

#include "app/Prelude.h"

/// Downloads a picture into the image on its node. After a failure the image keeps what it showed.
class UILoadSpriteFromURL : public Component {
public:
    std::string url;

    void LoadImage(std::string imageURL);

private:
    Routine Download(std::string address);
};
