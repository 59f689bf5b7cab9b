#include "app/notifications/notification_sound_hints.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmo {
namespace {

// The hints for one setting as GVariant's text form, the type checked first.
std::string printedHints(bool playsSound) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    addNotificationSoundHints(builder, playsSound);
    const std::unique_ptr<GVariant, decltype(&g_variant_unref)> hints(g_variant_ref_sink(g_variant_builder_end(&builder)),
                                                                      g_variant_unref);
    EXPECT_TRUE(g_variant_is_of_type(hints.get(), G_VARIANT_TYPE("a{sv}")));
    gchar* text = g_variant_print(hints.get(), FALSE);
    std::string result(text);
    g_free(text);
    return result;
}

TEST(NotificationSoundHints, NamesTheMessageSoundOrSuppressesTheServersOwn) {
    EXPECT_EQ(printedHints(true), "{'sound-name': <'message-new-email'>}");
    EXPECT_EQ(printedHints(false), "{'suppress-sound': <true>}");
}

}  // namespace
}  // namespace velmo
