/*
 * Polls an HTTP transfer once a frame from a routine and replaces the node's picture only when the
 * received bytes decode to a sprite.
 */
#include "ui/widgets/UILoadSpriteFromURL.h"

#include "engine/widgets/Image.h"
#include "platform/Http.h"

REGISTER_COMPONENT(UILoadSpriteFromURL, Image);

void UILoadSpriteFromURL::LoadImage(std::string imageURL)
{
    url = std::move(imageURL);
    // An empty address is stored but starts no download.
    if (!url.empty())
        StartRoutine(Download(url));
}

Routine UILoadSpriteFromURL::Download(std::string address)
{
    const platform::HttpTransfer transfer(address);
    while (!transfer.IsDone())
        co_await NextFrame();

    if (const SpritePtr sprite = transfer.Error() ? nullptr : SpriteFromImageBytes(transfer.Body()))
        GetNode().Get<Image>()->SetSprite(sprite);
    else
        Log::Warning(Format("No picture at {0}: {1}", address, transfer.Error()));
}
