#pragma once

#include "app/Operation.h"

#include <map>

/// Loads one sprite from the operation queue, out of the packaged resources or a content bundle.
class LoadSpriteOperation : public Operation {
public:
    /// The sprite is null when the path holds none.
    using OnSpriteLoaded = std::function<void(const std::string& path, const SpritePtr& sprite)>;

    LoadSpriteOperation(std::string strPath, OnSpriteLoaded onSpriteLoaded,
                        std::shared_ptr<AssetBundle> assetBundle = nullptr);

    void Execute() override;
    void Update(float deltaTime) override;

private:
    std::string mPath;
    std::shared_ptr<AssetBundle> mAssetBundle;
    OnSpriteLoaded mOnSpriteLoaded;
    SpritePtr mSprite;
};

/// Preloads the small images that many screens show: the multiplayer titles and the powerup icons.
class SpriteManager : public Tracked {
public:
    static inline Lazy<SpriteManager> self;

    void Init() {}
    void LoadSprites();
    void LoadSprite(const std::string& strPath);
    /// The first sprite that arrives for a path stays.
    void OnSpriteLoaded(const std::string& strPath, const SpritePtr& sprite);

    /// Null until the sprite has been loaded.
    SpritePtr GetSprite(const std::string& strPath) const;
    const std::map<std::string, SpritePtr>& Sprites() const { return mSprites; }

private:
    void LoadMultiplayerSprites();
    void LoadPowerupSprites();

    std::map<std::string, SpritePtr> mSprites;
};
