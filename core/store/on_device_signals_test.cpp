#include "core/store/on_device_signals.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(OnDeviceSignals, RecordNeedsAllThreeAnswers) {
    const OnDeviceSignals signals{.asksForAction = true, .isReceipt = false, .isFromPerson = true};
    const nlohmann::json json = signals;
    EXPECT_EQ(json, nlohmann::json::parse(R"({"asksForAction":true,"isReceipt":false,"isFromPerson":true})"));
    EXPECT_EQ(json.get<OnDeviceSignals>(), signals);

    EXPECT_THROW(nlohmann::json::parse(R"({"asksForAction":true,"isReceipt":false})").get<OnDeviceSignals>(),
                 nlohmann::json::out_of_range);
    EXPECT_THROW(nlohmann::json::parse(R"({"asksForAction":1,"isReceipt":false,"isFromPerson":true})")
                     .get<OnDeviceSignals>(),
                 nlohmann::json::type_error);
}

}  // namespace
}  // namespace velmo
