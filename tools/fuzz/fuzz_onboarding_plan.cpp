// The first run's stored answers, plan and label offers, as the onboarding state in the defaults
// file hands them back: each reads whole or fails with the JSON library's error and writes back to
// JSON that reads back the same. A plan made from answers that read, with the offers that read,
// keeps its limits: at most seven spaces, ten suggestions and four label spaces, every id once,
// and exactly the spaces ticked.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/fuzz/fuzz_contract.hpp"
#include "ui/onboarding/gmail_label_offer.hpp"
#include "ui/onboarding/onboarding_answers.hpp"
#include "ui/onboarding/onboarding_plan.hpp"

namespace {

template <class T>
std::optional<T> readBack(const nlohmann::json& json) {
    T value;
    try {
        value = json.get<T>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // not such a value: refused whole, as documented
    }
    VELMO_FUZZ_EXPECT(nlohmann::json::parse(nlohmann::json(value).dump()).get<T>() == value);
    return value;
}

std::vector<velmo::GmailLabelOffer> offersIn(const nlohmann::json& json) {
    std::vector<velmo::GmailLabelOffer> offers;
    if (!json.is_array()) return offers;
    for (const nlohmann::json& element : json) {
        if (auto offer = readBack<velmo::GmailLabelOffer>(element)) offers.push_back(std::move(*offer));
    }
    return offers;
}

void checkPlanOf(const velmo::OnboardingAnswers& answers, const std::vector<velmo::GmailLabelOffer>& offers) {
    const velmo::OnboardingPlan plan(answers, offers);
    VELMO_FUZZ_EXPECT(plan.spaces.size() <= velmo::OnboardingPlan::spaceLimit);
    const std::size_t further = plan.more ? plan.more->size() : 0;
    VELMO_FUZZ_EXPECT(further <= velmo::OnboardingPlan::suggestionLimit + 4);
    VELMO_FUZZ_EXPECT(plan.more.has_value() == plan.ticks.has_value());
    std::set<std::string> ids;
    for (const velmo::PlannedSpace& space : plan.spaces) VELMO_FUZZ_EXPECT(ids.insert(space.id).second);
    if (plan.more) {
        for (const velmo::PlannedSpace& space : *plan.more) VELMO_FUZZ_EXPECT(ids.insert(space.id).second);
    }
    VELMO_FUZZ_EXPECT(plan.tickedSpaces() == plan.spaces);
    VELMO_FUZZ_EXPECT(nlohmann::json(plan).get<velmo::OnboardingPlan>() == plan);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json json = nlohmann::json::parse(velmo::fuzz::text(data, size), nullptr, false);
    if (json.is_discarded()) return 0;
    (void)readBack<velmo::OnboardingPlan>(json);
    (void)readBack<velmo::PlannedSpace>(json);
    const auto answers = readBack<velmo::OnboardingAnswers>(json);
    const std::vector<velmo::GmailLabelOffer> offers = offersIn(json.is_object() && json.contains("labels") ? json["labels"] : json);
    if (answers) checkPlanOf(*answers, offers);
    checkPlanOf(velmo::OnboardingAnswers{}, offers);
    return 0;
}
