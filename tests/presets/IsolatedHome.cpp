// Every editor reads the user bank from the user's application-data folder, and a few user
// actions write it. For the whole test program HOME points at a temporary folder, so no test
// (editor tests included) reads or changes the real user's files.
#include "TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
class IsolatedHome : public ::testing::Environment
{
public:
    void SetUp() override { home = std::make_unique<TemporaryHome>(); }
    void TearDown() override { home.reset(); }

private:
    std::unique_ptr<TemporaryHome> home;
};

[[maybe_unused]] auto* const isolatedHome = ::testing::AddGlobalTestEnvironment (new IsolatedHome);
} // namespace
