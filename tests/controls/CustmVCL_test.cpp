/*
 * Checks that TMActionList::SetEnabled applies the flag to every QAction it holds at that moment,
 * and that repeating the same value applies it again. It also checks that an action added later
 * keeps its own state, and that an action destroyed after being added drops out of Actions().
 */
#include "controls/CustmVCL.h"

#include <QAction>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(MActionList, EnabledSwitchesOnlyTheActionsHeldNow)
{
    TMActionList list;
    std::vector<std::unique_ptr<QAction>> actions;
    for (int i = 0; i < 4; ++i) {
        actions.push_back(std::make_unique<QAction>());
        list.AddAction(actions.back().get());
    }
    list.SetEnabled(false);
    for (const auto &action : actions)
        EXPECT_FALSE(action->isEnabled());

    QAction fifth;
    list.AddAction(&fifth);
    // Adding does not push the list's false onto the new action, yet Enabled() still reports false
    // until SetEnabled(true) switches every held action on.
    EXPECT_TRUE(fifth.isEnabled());
    EXPECT_FALSE(list.Enabled());

    list.SetEnabled(true);
    EXPECT_TRUE(fifth.isEnabled());
    EXPECT_TRUE(actions[0]->isEnabled());
}

TEST(MActionList, SettingTheSameValueStillSwitchesEveryAction)
{
    TMActionList list;
    QAction first, second;
    list.AddAction(&first);
    list.AddAction(&second);
    list.SetEnabled(false);
    first.setEnabled(true);
    list.SetEnabled(false);
    EXPECT_FALSE(first.isEnabled());
    EXPECT_FALSE(second.isEnabled());
}

TEST(MActionList, DeletedActionDropsOut)
{
    TMActionList list;
    QAction kept;
    auto gone = std::make_unique<QAction>();
    list.AddAction(&kept);
    list.AddAction(gone.get());
    gone.reset();
    list.SetEnabled(false);
    EXPECT_EQ(list.Actions(), QList<QAction *>{&kept});
    EXPECT_FALSE(kept.isEnabled());
}

} // namespace
