#pragma once
#include <gtkmm/widget.h>

#include <vector>

#include "ui/design/lockup.hpp"
#include "ui/design/mark.hpp"
#include "ui/design/wordmark.hpp"

namespace velmo {

// The brand images as template images in the foreground colour, stretched to the width their
// height gives and centred. Each is one image to assistive technologies, named "Velmo".
class BrandView : public Gtk::Widget {
public:
    ~BrandView() override;
    BrandView(const BrandView&) = delete;
    BrandView& operator=(const BrandView&) = delete;

    [[nodiscard]] double height() const noexcept { return height_; }
    [[nodiscard]] double width() const noexcept { return width_; }
    // The stacked images as they are drawn, bottom first.
    [[nodiscard]] const std::vector<Lockup::Layer>& layers() const noexcept { return layers_; }

protected:
    BrandView(const char* typeName, double width, double height, std::vector<Lockup::Layer> layers);
    void setLayers(std::vector<Lockup::Layer> layers);

    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    double width_;
    double height_;
    std::vector<Lockup::Layer> layers_;
};

class MarkView : public BrandView {
public:
    explicit MarkView(Mark mark);
};

class WordmarkView : public BrandView {
public:
    explicit WordmarkView(Wordmark wordmark);
};

// The lockup's six layers on one canvas; the intro film moves them through `setLockup`.
class LockupView : public BrandView {
public:
    explicit LockupView(Lockup lockup);
    void setLockup(const Lockup& lockup);
};

}  // namespace velmo
