// The table of the activity kinds against what reads it: every kind's popup
// class is in the stage's class table and registered under its name, every
// curriculum class makes a curriculum of the kind, the factory and the
// engine's sub-state answer the kind's type.
#include "Tomora/ActivityState/ActivityKinds.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "DataBase/Curriculum/CurriculaFactory.h"
#include "GEBase/Rflx.h"
#include "IStage/ISStageClassRow.h"
#include "IStage/IStageModule.h"
#include "Tomora/tSpreadState.h"
#include "xui/Core/XuiObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

class ActivityKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        mModule.reset(new IStage::IStageModule());
        ASSERT_EQ(XUI_S_OK, mModule->Init(nullptr));
    }
    void TearDown() override
    {
        if (mModule)
            mModule->Uninit();
    }

    std::unique_ptr<IStage::IStageModule> mModule;
};

const IStage::StageClassRow* StageRowNamed(const char* name)
{
    size_t count = 0;
    const IStage::StageClassRow* rows = IStage::StageClassRows(&count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(rows[i].name, name) == 0)
            return &rows[i];
    return nullptr;
}

TEST_F(ActivityKindsTest, EveryKindIsInTheClassTablesAndMakesItsOwnClasses)
{
    size_t count = 0;
    const Tomora::ActivityKind* kinds = Tomora::ActivityKinds(&count);
    ASSERT_EQ(8u, count);
    std::set<int> types;
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        const Tomora::ActivityKind& kind = kinds[i];
        SCOPED_TRACE(kind.typeName);
        EXPECT_TRUE(types.insert(kind.type).second);
        EXPECT_TRUE(names.insert(kind.typeName).second);
        EXPECT_EQ(&kind, Tomora::FindActivityKind(kind.type));
        EXPECT_EQ(&kind, Tomora::FindActivityKind(kind.typeName));

        // The popup class: a row of the stage's table, registered, and what
        // an object of that name is made of.
        const IStage::StageClassRow* row = StageRowNamed(kind.popupClass);
        ASSERT_NE(nullptr, row);
        EXPECT_STREQ(kind.popupClass, kind.popupClassRow().name);
        _XUICLASS* hClass = XuiFindClass(kind.popupClass);
        ASSERT_NE(nullptr, hClass);
        EXPECT_EQ(hClass, *row->handle);
        _XUIOBJ* popup = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiCreateObject(kind.popupClass, &popup));
        EXPECT_TRUE(XuiIsInstanceOf(popup, hClass));
        XuiDestroyObject(popup);

        // The curriculum class makes a curriculum of this kind, with the
        // kind's usage-log id.
        rflx::RflxObject* object = nullptr;
        ASSERT_EQ(rflx::ec_ok, rflx::createObject(kind.curriculumClass, &object));
        ASSERT_TRUE(rflx::isInstanceOfEx(object, *CurriculaBase::_class(), nullptr));
        CurriculaBase* curriculum = static_cast<CurriculaBase*>(object);
        EXPECT_EQ(kind.type, curriculum->mType);
        EXPECT_EQ(kind.logId, curriculum->GetActivityLogId());
        rflx::destroyObject(object);
        std::unique_ptr<CurriculaBase> made(CurriculaFactory::Create(kind.typeName, "none.xml"));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(kind.type, made->mType);

        std::unique_ptr<Tomora::ActivitySubState> state(kind.createState());
        EXPECT_EQ(kind.type, state->getId());
    }
    EXPECT_EQ(nullptr, Tomora::FindActivityKind(Tomora::EACTS_GENARAL));
    EXPECT_EQ(nullptr, Tomora::FindActivityKind("eAT_dragAndDrop"));
    EXPECT_EQ(nullptr, Tomora::FindActivityKind(static_cast<const char*>(nullptr)));
}

} // namespace
