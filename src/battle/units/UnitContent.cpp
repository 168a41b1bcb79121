#include "battle/units/UnitContent.h"

#include "app/LocalDataManager.h"

UnitContent::UnitContent(const std::string& folder, const std::string& name)
    : mPath(folder + '/'), mIsPackaged(LocalDataManager::self->Contains(name))
{
}

LoadUnitPrefabOperation::LoadUnitPrefabOperation(UnitContent content, UnitPart part, Callback onLoaded)
    : mContent(std::move(content)), mPart(part), mOnLoaded(std::move(onLoaded))
{
}

void LoadUnitPrefabOperation::Execute()
{
    mIsDone = !mContent.IsAvailable();
    mPrefab = mContent.Find(EnumName(mPart));
}

void LoadUnitPrefabOperation::Update(float /*deltaTime*/)
{
    if (!std::exchange(mIsDone, true))
        mOnLoaded(mPrefab);
}
