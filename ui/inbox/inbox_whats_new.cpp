/*
 * Opens the what's-new tray, after its model, only when there are notes, and closes it when it
 * already shows.
 */
#include "ui/inbox/inbox_model.hpp"
#include "ui/whatsnew/whats_new_model.hpp"

namespace velmo {

void InboxModel::openWhatsNew() {
    const auto& model = *whatsNew;
    if (!model || !model->hasNotes()) return;
    model->open();
    trays.openTray(Tray{Tray::WhatsNew{}});
}

void InboxModel::toggleWhatsNew() {
    if (*trays.tray == Tray{Tray::WhatsNew{}}) trays.closeTray();
    else openWhatsNew();
}

}  // namespace velmo
