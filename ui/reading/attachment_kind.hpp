#pragma once
#include <optional>
#include <string_view>

#include "ui/design/icon.hpp"

namespace velmo {

// The file icon of an attachment chip: by the file name's extension first, then by the MIME type.
namespace AttachmentKind {

// One of file, fileText, filePDF, fileImage, fileVideo, fileAudio, fileZip and fileTable.
[[nodiscard]] Icon icon(std::string_view filename, const std::optional<std::string_view>& mimeType);

}  // namespace AttachmentKind

}  // namespace velmo
