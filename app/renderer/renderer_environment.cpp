#include "app/renderer/renderer_environment.hpp"

#include <utility>

#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/async/uptime_clock.hpp"

namespace velmo {

WebKitNetworkSession* RendererEnvironment::makeEphemeralDataStore() { return webkit_network_session_new_ephemeral(); }

RendererEnvironment::RendererEnvironment(std::shared_ptr<InlineImageProviding> inlineImages,
                                         WebKitNetworkSession* dataStore, asio::any_io_executor mainExecutor,
                                         std::shared_ptr<ContentRuleListStore> store, Sleep sleep)
    : inlineImages(std::move(inlineImages)),
      dataStore_(WEBKIT_NETWORK_SESSION(g_object_ref(dataStore))),
      store_(store ? std::move(store) : std::make_shared<WebKitContentRuleListStore>()),
      compilation_(std::move(mainExecutor), [store = store_] { return ContentRules::compile(store.get()); },
                   sleep ? std::move(sleep) : systemUptimeSleep()) {}

RendererEnvironment::~RendererEnvironment() { g_object_unref(dataStore_); }

}  // namespace velmo
