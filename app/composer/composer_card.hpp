#pragma once
#include <giomm/file.h>
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/composer/composer_bar.hpp"
#include "app/gtk/idle_release.hpp"
#include "ui/composer/composer_card_look.hpp"
#include "ui/composer/composer_session.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class Announcer;
class ComposerModel;
class ComposerRow;
class DictationLine;
class DropWell;
class FileDrop;
class FlowContainer;
class KeyHint;
class RecipientRow;
class StyledButton;
class SymbolView;
namespace composer {
class AttachmentChip;
}

// The one-device-pixel line between the composer's fields and its body, in the separator colour;
// one point of layout, of which it fills one device pixel.
class ComposerHairline : public Gtk::Widget {
public:
    ComposerHairline();
    ~ComposerHairline() override;
    // The height it fills, in points: one device pixel.
    [[nodiscard]] double lineHeight() const noexcept;

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
};

// The card a new mail, reply or forward is written in: a title for new mail, the From row when
// there is an address to choose, the recipient rows and the subject, the lines that say how the
// mail goes (schedule, reminder, read receipt), a hairline, the body editor (72 to 260 high, then
// scrolling) under the drop well, the rewrite undo line, the dictation slot, the quoted-mail line,
// the attached files, the last send failure and the command bar.
//
// It keeps no mail data: the rows come from the session it was made with (the To row's Cc and Bcc
// buttons show theirs when the model's open session of the same draft asks), everything else from
// the model, and every edit and command goes to the model. An edit the model keeps as it was sent
// never writes the editor back, so caret, selection and the editor's own undo stay. It owns the
// keyboard focus among its fields (`focus`), which follows the model's focus requests and writes
// the model's `focusedField`; the body's selection goes to `bodySelection` and `bodyCaret` in
// UTF-16 units. Files dropped on it, or chosen after "Attach files", are attached while the model
// is editing.
//
// It is a keyboard form: no key typed on any of its controls reaches the list, and Tab and
// Shift+Tab go round its controls (past the last the keyboard comes back to the first), so the
// keyboard never slips onto the list or the sidebar while a mail is written; Escape, which keeps
// the draft, or a click leaves it. Main thread only.
class ComposerCard : public Glib::ExtraClassInit, public Gtk::Box {
public:
    static constexpr int bodyMinHeight = 72;
    static constexpr int bodyMaxHeight = 260;

    struct Options {
        // Reads out what the drop well says.
        std::shared_ptr<Announcer> announcer{};
        // The bar's dictation control; none: the microphone's `DictateButton`.
        ComposerBar::MakeDictateButton makeDictateButton{};
        ComposerBarLook::StrokeOf strokes = ComposerBarLook::defaultStrokes();
    };

    ComposerCard(std::shared_ptr<ComposerModel> model, ComposerSession session, Options options);
    ComposerCard(std::shared_ptr<ComposerModel> model, ComposerSession session);
    ~ComposerCard() override;
    ComposerCard(const ComposerCard&) = delete;
    ComposerCard& operator=(const ComposerCard&) = delete;

    [[nodiscard]] const ComposerCardLook& look() const noexcept { return look_; }
    [[nodiscard]] Observable<std::optional<ComposerField>>& focus() noexcept { return focus_; }
    [[nodiscard]] bool isPickingFiles() const noexcept { return static_cast<bool>(chooser_); }
    // The file chooser while it is open.
    [[nodiscard]] Glib::RefPtr<Gtk::FileChooserNative> fileChooser() const { return chooser_; }
    // Opens the file chooser, as "Attach files" does.
    void pickFiles();

    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] ComposerRow& fromRow() noexcept { return *fromRow_; }
    [[nodiscard]] StyledButton& fromButton() noexcept { return *fromButton_; }
    [[nodiscard]] Gtk::Label& fromPlain() noexcept { return fromPlain_; }
    [[nodiscard]] RecipientRow& recipientRow(ComposerField field) noexcept;
    [[nodiscard]] StyledButton& ccButton() noexcept { return *ccButton_; }
    [[nodiscard]] StyledButton& bccButton() noexcept { return *bccButton_; }
    [[nodiscard]] ComposerRow& subjectRow() noexcept { return *subjectRow_; }
    [[nodiscard]] Gtk::Entry& subject() noexcept { return subject_; }
    [[nodiscard]] Gtk::Box& scheduleLine() noexcept { return scheduleLine_; }
    [[nodiscard]] Gtk::Label& reminderLine() noexcept { return reminderLine_; }
    [[nodiscard]] Gtk::Box& receiptLine() noexcept { return receiptLine_; }
    [[nodiscard]] StyledButton& cancelScheduleButton() noexcept { return *cancelSchedule_; }
    [[nodiscard]] StyledButton& removeReceiptButton() noexcept { return *removeReceipt_; }
    [[nodiscard]] ComposerHairline& hairline() noexcept { return hairline_; }
    [[nodiscard]] Gtk::ScrolledWindow& bodyScroller() noexcept { return bodyScroller_; }
    [[nodiscard]] Gtk::TextView& body() noexcept { return body_; }
    [[nodiscard]] Gtk::Label& placeholder() noexcept { return placeholder_; }
    [[nodiscard]] DropWell& dropWell() noexcept { return *dropWell_; }
    [[nodiscard]] FileDrop& fileDrop() noexcept { return *fileDrop_; }
    [[nodiscard]] Gtk::Box& rewriteUndoLine() noexcept { return rewriteUndo_; }
    [[nodiscard]] StyledButton& undoRewriteButton() noexcept { return *undoRewrite_; }
    // Where the dictation line goes, under the body.
    [[nodiscard]] Gtk::Box& dictationSlot() noexcept { return dictationSlot_; }
    [[nodiscard]] DictationLine& dictationLine() noexcept { return *dictationLine_; }
    [[nodiscard]] Gtk::Label& quoteLine() noexcept { return quote_; }
    [[nodiscard]] Gtk::Box& attachments() noexcept { return attachments_; }
    [[nodiscard]] const std::vector<std::unique_ptr<composer::AttachmentChip>>& attachmentChips() const noexcept {
        return chips_;
    }
    [[nodiscard]] Gtk::Label& attachmentNote() noexcept { return attachmentNote_; }
    [[nodiscard]] Gtk::Label& failure() noexcept { return failure_; }
    [[nodiscard]] ComposerBar& bar() noexcept { return *bar_; }


private:
    void buildFields();
    void buildLines();
    void buildBody();
    void buildFooter();
    [[nodiscard]] const ComposerSession& shownSession() const;
    void refresh();
    void showBody(const std::string& body);
    void showSubject(const std::string& subject);
    void rebuildChips(const std::vector<ComposeAttachment>& files, bool editing);
    void focusChanged();
    void followFocus();
    void applyFocusRequest();
    void reportSelection();
    void chooserAnswered(int response);

    std::shared_ptr<ComposerModel> model_;
    ComposerSession session_;
    Options options_;
    ComposerCardLook look_;
    Observable<std::optional<ComposerField>> focus_;
    std::optional<ComposerField> lastFocus_;
    std::optional<int> handledRequest_;
    bool isLeaving_ = false;

    Gtk::Label title_;
    Gtk::Box fields_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Box fromContent_{Gtk::Orientation::HORIZONTAL, 0};
    Gtk::Box fromLabel_{Gtk::Orientation::HORIZONTAL, 4};
    Gtk::Label fromAddress_;
    std::unique_ptr<SymbolView> chevron_;
    std::unique_ptr<StyledButton> fromButton_;
    Gtk::Label fromPlain_;
    std::unique_ptr<ComposerRow> fromRow_;
    Gtk::Box ccBcc_{Gtk::Orientation::HORIZONTAL, 4};
    std::unique_ptr<StyledButton> ccButton_;
    std::unique_ptr<StyledButton> bccButton_;
    std::unique_ptr<RecipientRow> to_;
    std::unique_ptr<RecipientRow> cc_;
    std::unique_ptr<RecipientRow> bcc_;
    Gtk::Entry subject_;
    std::unique_ptr<ComposerRow> subjectRow_;

    Gtk::Box lines_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Box scheduleLine_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label scheduleText_;
    std::unique_ptr<StyledButton> cancelSchedule_;
    Gtk::Label reminderLine_;
    Gtk::Box receiptLine_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label receiptText_;
    std::unique_ptr<StyledButton> removeReceipt_;

    ComposerHairline hairline_;
    Gtk::Overlay bodyOverlay_;
    Gtk::ScrolledWindow bodyScroller_;
    Gtk::TextView body_;
    Gtk::Label placeholder_;
    std::unique_ptr<DropWell> dropWell_;
    std::string shownBody_;
    bool showing_ = false;
    // The handlers the fields and the body's buffer call on this card, taken off them when it
    // goes: whatever else holds a field (the accessibility bus, the toolkit's focus) may keep it.
    std::vector<std::pair<Gtk::Widget*, Glib::RefPtr<Gtk::EventController>>> fieldControllers_;
    std::vector<sigc::connection> fieldSignals_;

    Gtk::Box rewriteUndo_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label rewriteText_;
    Gtk::Box undoLabel_{Gtk::Orientation::HORIZONTAL, 4};
    Gtk::Label undoText_;
    std::unique_ptr<KeyHint> undoKey_;
    std::unique_ptr<StyledButton> undoRewrite_;
    Gtk::Box dictationSlot_{Gtk::Orientation::VERTICAL, 0};
    std::unique_ptr<DictationLine> dictationLine_;
    Gtk::Label quote_;
    Gtk::Box attachments_{Gtk::Orientation::VERTICAL, 4};
    std::unique_ptr<FlowContainer> flow_;
    std::vector<std::unique_ptr<composer::AttachmentChip>> chips_;
    IdleRelease<composer::AttachmentChip> leavingChips_;
    std::optional<std::vector<ComposeAttachment>> shownFiles_;
    bool shownEditing_ = false;
    Gtk::Label attachmentNote_;
    Gtk::Label failure_;
    std::unique_ptr<ComposerBar> bar_;

    std::unique_ptr<FileDrop> fileDrop_;
    Glib::RefPtr<Gtk::FileChooserNative> chooser_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
