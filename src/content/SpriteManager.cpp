/*
 * Loads sprites through the operation queue and keeps them by path. LoadSprites queues the title
 * and powerup images; for each, Execute fetches the sprite and a later Update hands it to
 * OnSpriteLoaded, which stores it. GetSprite just reads that store and starts no load, so a path
 * must have been queued beforehand.
 */
#include "content/SpriteManager.h"

#include "app/OperationsManager.h"
#include "content/design/GameValues.h"
#include "engine/core/Reversed.h"

namespace {

constexpr int kTitleCount = 4;

} // namespace

LoadSpriteOperation::LoadSpriteOperation(std::string strPath, OnSpriteLoaded onSpriteLoaded,
                                         std::shared_ptr<AssetBundle> assetBundle)
    : mPath(std::move(strPath)), mAssetBundle(std::move(assetBundle)), mOnSpriteLoaded(std::move(onSpriteLoaded))
{
}

void LoadSpriteOperation::Execute()
{
    // Bundle assets are named with their extension, packaged resources without it.
    mSprite = mAssetBundle ? mAssetBundle->Load<Sprite>(mPath + ".png") : Resources::Load<Sprite>(mPath);
}

void LoadSpriteOperation::Update(float /*deltaTime*/)
{
    // Marks the operation done before the callback, so that further updates do not report the
    // sprite again.
    if (!std::exchange(mIsDone, true))
        mOnSpriteLoaded(mPath, mSprite);
}

void SpriteManager::LoadSprites()
{
    LoadMultiplayerSprites();
    LoadPowerupSprites();
}

void SpriteManager::LoadMultiplayerSprites()
{
    for (int title = 0; title < kTitleCount; ++title)
        LoadSprite(Format("UI/Sprites/title_n{0}", title));
}

void SpriteManager::LoadPowerupSprites()
{
    const std::vector<SQL::Powerups> powerups = GameValues::self->GetPowerups(true);
    for (const SQL::Powerups& powerup : Reversed(powerups))
        LoadSprite(Format("UI/Powerups/{0}", powerup.PowerupTypeId));
}

void SpriteManager::LoadSprite(const std::string& strPath)
{
    OperationsManager::self->Enqueue<LoadSpriteOperation>(strPath, Guard(this, &SpriteManager::OnSpriteLoaded));
}

void SpriteManager::OnSpriteLoaded(const std::string& strPath, const SpritePtr& sprite)
{
    // A failed load leaves a null entry, which a later load of the same path can still fill.
    if (SpritePtr& stored = mSprites[strPath]; !stored)
        stored = sprite;
}

SpritePtr SpriteManager::GetSprite(const std::string& strPath) const
{
    const SpritePtr* sprite = FindValue(mSprites, strPath);
    return sprite ? *sprite : nullptr;
}
