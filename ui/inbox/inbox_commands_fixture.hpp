#pragma once
// Test fixture: an inbox model for the palette's thread, triage, filter, fold and space commands,
// over a thread-action service the test answers, a reading-pane performer and space editing, with
// helpers that read the built commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/reading/scripted_pane_actions_fixture.hpp"

namespace velmo {

class InboxCommandsFixture : public ListRebuildFixture {
protected:
    void SetUp() override { remake(actions, editing); }
    void TearDown() override {
        actions->finishAll();
        ListRebuildFixture::TearDown();
    }

    // A model with these services, or without one where it is none.
    void remake(std::shared_ptr<ThreadActions> withActions, std::shared_ptr<SpaceEditing> withEditing) {
        model.reset();
        main.runUntilNoWork();
        model = InboxModel::make(InboxModel::Options{
            .source = source,
            .actions = std::move(withActions),
            .paneActions = paneActions,
            .calendar = calendar(),
            .locale = *Locale::named("en_US"),
            .clock = [this] { return now; },
            .actionClock = [this] { return now; },
            .spaceEditing = std::move(withEditing),
            .mainExecutor = main.executor(),
        });
    }

    void showSpaces(std::vector<SpaceSummary> spaces, std::int64_t allUnread = 0) {
        SidebarSnapshot snapshot;
        snapshot.spaces = std::move(spaces);
        snapshot.allUnreadCount = allUnread;
        model->applySidebarSnapshot(std::move(snapshot));
    }

    static std::vector<std::string> ids(const std::vector<PaletteCommand>& commands) {
        std::vector<std::string> made;
        for (const auto& command : commands) made.push_back(command.id);
        return made;
    }
    // The command with the id; a test failure and a null pointer when none has it.
    static const PaletteCommand* command(const std::vector<PaletteCommand>& commands, const std::string& id) {
        const auto found = std::find_if(commands.begin(), commands.end(),
                                        [&id](const PaletteCommand& each) { return each.id == id; });
        if (found == commands.end()) {
            ADD_FAILURE() << "no command " << id;
            return nullptr;
        }
        return &*found;
    }
    static bool offers(const std::vector<PaletteCommand>& commands, const std::string& id) {
        return std::any_of(commands.begin(), commands.end(), [&id](const PaletteCommand& each) { return each.id == id; });
    }

    std::shared_ptr<ScriptedInboxSource> source = std::make_shared<ScriptedInboxSource>();
    std::shared_ptr<ScriptedThreadActions> actions = std::make_shared<ScriptedThreadActions>();
    std::shared_ptr<ScriptedPaneActions> paneActions = std::make_shared<ScriptedPaneActions>();
    std::shared_ptr<InstantSpaceEditing> editing = std::make_shared<InstantSpaceEditing>();
};

}  // namespace velmo
