#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace velmo {

class DropWellState;
class Feedback;

// Turns a drag of files over a drop target into the calls of its drop well, and hands the files
// of an accepted drop to the host. The toolkit's drop target calls it on the main thread; each
// operation is told whether the drag carries files. Reading a drag's file list is asynchronous:
// the target passes a `Load` that starts it and calls back (on the main thread) with the local
// paths that were read, in order; the paths of a drag that has left by then are dropped.
class FileDropDelegate {
public:
    using Paths = std::vector<std::filesystem::path>;
    using Load = std::function<void(std::function<void(Paths)> then)>;
    using Perform = std::function<void(const Paths&)>;

    // The well and the host's action outlive the delegate's callbacks only as long as it lives:
    // an answer that comes after it is gone is dropped. `feedback` plays the haptic of an accepted
    // drop (the process's when none is given).
    FileDropDelegate(DropWellState& well, bool isEnabled, Perform perform, std::shared_ptr<Feedback> feedback = nullptr);
    ~FileDropDelegate();
    FileDropDelegate(const FileDropDelegate&) = delete;
    FileDropDelegate& operator=(const FileDropDelegate&) = delete;

    void setEnabled(bool isEnabled) noexcept { isEnabled_ = isEnabled; }
    [[nodiscard]] bool isEnabled() const noexcept { return isEnabled_; }

    // Whether a drop would be taken at all: enabled and carrying files.
    [[nodiscard]] bool validate(bool hasFiles) const noexcept { return isEnabled_ && hasFiles; }
    // A drag came in with `count` items: the well shows at once, and is told the files once read
    // while it still shows.
    void entered(bool hasFiles, std::int64_t count, const Load& load);
    // The drag left: the well hides (also while disabled).
    void exited();
    // The drop: answered now from the well's current content (true unless it refuses); the read
    // files then land on the well, and only an accepted landing with at least one path reaches
    // the host's action.
    bool drop(bool hasFiles, const Load& load);

private:
    void landed(const Paths& paths);

    DropWellState& well_;
    bool isEnabled_;
    Perform perform_;
    std::shared_ptr<Feedback> feedback_;
    // The callbacks of reads still under way hold this weakly.
    std::shared_ptr<FileDropDelegate*> self_ = std::make_shared<FileDropDelegate*>(this);
};

}  // namespace velmo
