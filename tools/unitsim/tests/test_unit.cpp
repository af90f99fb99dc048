#include "Unit.h"

#include <gtest/gtest.h>

TEST(UnitSim, AnswersIdentityRequestLater) {
    unitsim::Unit unit(1);
    std::vector<std::string> out;
    unit.setOutput([&](const std::string& c) { out.push_back(c); });
    unit.receive(unitsim::msg::identityRequest());
    EXPECT_TRUE(out.empty());
    unit.flush();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], unitsim::msg::identityReply());
}
