#include "app/reading/attachment_preview_window.hpp"

#include <gio/gio.h>
#include <gdk/gdkkeysyms.h>
#include <gdkmm/texture.h>
#include <glibmm/main.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/label.h>
#include <gtkmm/picture.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <fstream>
#include <utility>

#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/reading/attachment_sniffing.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/reading/attachment_kind.hpp"

namespace velmo {

namespace {

// Larger files are previewed by their summary: the preview reads the whole file at once.
constexpr std::uintmax_t kPreviewMaximumBytes = 16 * 1024 * 1024;
constexpr int kPreviewWidth = 720;
constexpr int kPreviewHeight = 540;
constexpr double kPreviewIconSize = 48;
constexpr int kPreviewSpacing = 8;
constexpr int kPreviewTextMargin = 12;

std::optional<std::string> previewReadAll(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kPreviewMaximumBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

bool previewTypeIs(const std::string& type, const char* other) { return g_content_type_is_a(type.c_str(), other); }

}  // namespace

AttachmentPreviewWindow::Shows attachmentPreviewKind(std::string_view head, const std::string& filename) {
    const std::string type = AttachmentSniffing::contentType(head, filename);
    char* mime = g_content_type_get_mime_type(type.c_str());
    const std::string mimeType = mime != nullptr ? mime : "";
    g_free(mime);
    // A drawing with scripts and links is text here, never rendered.
    const bool vector = mimeType.starts_with("image/svg");
    if (mimeType.starts_with("image/") && !vector) return AttachmentPreviewWindow::Shows::image;
    if (vector || previewTypeIs(type, "text/plain") || mimeType.starts_with("text/") ||
        mimeType.ends_with("+xml") || mimeType == "application/xml" || mimeType == "application/json") {
        return AttachmentPreviewWindow::Shows::text;
    }
    return AttachmentPreviewWindow::Shows::summary;
}

AttachmentPreviewWindow::AttachmentPreviewWindow(const AttachmentSummary& file, const std::filesystem::path& local,
                                                 std::optional<std::string> sizeText, std::function<void()> onClosed)
    : local_(local), onClosed_(std::move(onClosed)) {
    set_title(file.filename);
    set_default_size(kPreviewWidth, kPreviewHeight);
    const std::optional<std::string> bytes = previewReadAll(local);
    if (bytes) shows_ = attachmentPreviewKind(*bytes, file.filename);
    if (bytes && shows_ == Shows::image) {
        try {
            const auto data = Glib::Bytes::create(bytes->data(), bytes->size());
            auto picture = std::make_unique<Gtk::Picture>(Gdk::Texture::create_from_bytes(data));
            picture->set_can_shrink(true);
            picture->set_keep_aspect_ratio(true);
            picture->set_alternative_text(file.filename);
            content_ = std::move(picture);
        } catch (const Glib::Error&) {
            shows_ = Shows::summary;
        }
    }
    if (bytes && shows_ == Shows::text) {
        char* valid = g_utf8_make_valid(bytes->data(), static_cast<gssize>(bytes->size()));
        auto view = std::make_unique<Gtk::TextView>();
        view->get_buffer()->set_text(valid);
        g_free(valid);
        view->set_editable(false);
        view->set_cursor_visible(false);
        view->set_monospace(true);
        view->set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
        view->set_left_margin(kPreviewTextMargin);
        view->set_right_margin(kPreviewTextMargin);
        view->set_top_margin(kPreviewTextMargin);
        view->set_bottom_margin(kPreviewTextMargin);
        auto scroller = std::make_unique<Gtk::ScrolledWindow>();
        scroller->set_child(*view);
        nameScroller(*scroller, "Preview");
        parts_.push_back(std::move(view));
        content_ = std::move(scroller);
    }
    if (!content_) {
        shows_ = Shows::summary;
        showSummary(file, sizeText);
    } else {
        set_child(*content_);
    }

    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect(
        [this](guint keyval, guint, Gdk::ModifierType state) {
            const auto held = state & (Gdk::ModifierType::SHIFT_MASK | Gdk::ModifierType::CONTROL_MASK |
                                       Gdk::ModifierType::ALT_MASK | Gdk::ModifierType::SUPER_MASK);
            if (held != Gdk::ModifierType{} || (keyval != GDK_KEY_Escape && keyval != GDK_KEY_space)) return false;
            userClosed();
            return true;
        },
        false);
    add_controller(keys);
    signal_close_request().connect(
        [this] {
            userClosed();
            return true;
        },
        false);
}

AttachmentPreviewWindow::~AttachmentPreviewWindow() { unset_child(); }

void AttachmentPreviewWindow::showSummary(const AttachmentSummary& file, const std::optional<std::string>& sizeText) {
    summary_ = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, kPreviewSpacing);
    summary_->set_valign(Gtk::Align::CENTER);
    summary_->set_halign(Gtk::Align::CENTER);
    const std::optional<std::string_view> mime =
        file.mimeType ? std::optional<std::string_view>(*file.mimeType) : std::nullopt;
    auto icon = std::make_unique<SymbolView>(AttachmentKind::icon(file.filename, mime), kPreviewIconSize);
    icon->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    summary_->append(*icon);
    auto name = std::make_unique<Gtk::Label>(file.filename);
    applyTextStyle(*name, TextStyle::body);
    name->set_wrap(true);
    name->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    summary_->append(*name);
    parts_.push_back(std::move(icon));
    parts_.push_back(std::move(name));
    if (sizeText) {
        auto size = std::make_unique<Gtk::Label>(*sizeText);
        applyTextStyle(*size, TextStyle::metadata, true);
        size->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
        summary_->append(*size);
        parts_.push_back(std::move(size));
    }
    set_child(*summary_);
}

std::string AttachmentPreviewWindow::shownText() const {
    if (shows_ != Shows::text || parts_.empty()) return {};
    const auto* view = dynamic_cast<const Gtk::TextView*>(parts_.front().get());
    return view != nullptr ? std::string(view->get_buffer()->get_text()) : std::string();
}

void AttachmentPreviewWindow::userClosed() {
    // The owner lets the window go; it must not be destroyed inside its own handler.
    set_visible(false);
    if (onClosed_) Glib::signal_idle().connect_once([closed = onClosed_] { closed(); });
}

}  // namespace velmo
