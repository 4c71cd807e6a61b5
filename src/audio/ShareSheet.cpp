/*
 * Puts a text or a file's location on the clipboard, then reports through the virtual Confirm, so
 * a derived sheet can change the notice and keep the copying. Failures return before Confirm.
 */
#include "audio/ShareSheet.h"

#include <filesystem>
#include <system_error>

#include "engine/app/Application.h"
#include "engine/log/Log.h"

namespace Korvel::Tumbra {

common::Status ShareSheet::ShareText(const std::string& message, const std::string& shareDialogTitle) {
    if (!engine::Application::ShareText(message, shareDialogTitle))
        return common::Fail("The clipboard did not take the text to share");
    Confirm(CopiedTextNotice);
    return {};
}

common::Status ShareSheet::ShareFile(const std::string& path, const std::string& mimeType,
                                     const std::string& message, const std::string& shareDialogTitle) {
    // With an error code the check returns false instead of throwing, so a directory or an
    // unreadable path fails here too.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return common::Fail("Cannot share \"" + path + "\": no such file");
    // "Hi" and "a.png" give two lines; an empty message gives the path alone, without a blank
    // first line.
    const std::string text = message.empty() ? path : message + "\n" + path;
    engine::Application::SetClipboardText(text);
    engine::Log::Info(shareDialogTitle + ": copied the location of a " + mimeType +
                      " file to the clipboard: " + path);
    Confirm(CopiedFileNotice);
    return {};
}

void ShareSheet::Confirm(const std::string& notice) {
    engine::Log::Info(notice);
}

} // namespace Korvel::Tumbra
