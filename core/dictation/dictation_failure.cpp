/*
 * Builds the log text of a dictation error and turns a caught exception back into its case. The
 * constructor puts the case's name into what(), and caseOf rethrows the pointer so that the catch
 * clauses can sort it by type.
 */
#include "core/dictation/dictation_failure.hpp"

#include <string>

namespace velmo {
namespace {

const char* dictationFailureName(DictationError which) noexcept {
    switch (which) {
        case DictationError::microphoneDenied: return "microphoneDenied";
        case DictationError::microphoneUnavailable: return "microphoneUnavailable";
        case DictationError::modelUnsupported: return "modelUnsupported";
        case DictationError::modelNotInstalled: return "modelNotInstalled";
        case DictationError::modelDownloadFailed: return "modelDownloadFailed";
        case DictationError::recognitionFailed: return "recognitionFailed";
        case DictationError::audioFileUnreadable: return "audioFileUnreadable";
    }
    // Reached by a value outside the named cases, such as one cast from an integer.
    return "unknown";
}

}  // namespace

DictationFailure::DictationFailure(DictationError which)
    : std::runtime_error(std::string("dictation failed: ") + dictationFailureName(which)), which_(which) {}

DictationError DictationFailure::caseOf(const std::exception_ptr& error) noexcept {
    try {
        // The pointer must hold an exception: rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const DictationFailure& failure) {
        return failure.which();
    } catch (...) {
        // Any other error is the recogniser's own, which the pipeline reports as one case.
        return DictationError::recognitionFailed;
    }
}

}  // namespace velmo
