// The command-line tokeniser of the application object.
#include "framework/app/command_line.h"

namespace Kit {

void SplitCmdLine(const std::string& text, const std::function<void(const std::string&, const std::string&)>& handle)
{
    std::string key;
    std::string value;
    bool inQuotes = false;
    bool valueMode = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool tokenEnded = false;
        // An opening quote does not end a token; only the quote that closes a quoted part does.
        if (c == '"') {
            tokenEnded = inQuotes;
            inQuotes = !inQuotes;
        } else if (c == '=') {
            // The '=' check comes before the quote test, so an '=' inside quotes also switches to
            // the value.
            valueMode = true;
        } else if (c == ' ' && !inQuotes) {
            tokenEnded = true;
        } else {
            (valueMode ? value : key) += c;
        }
        // The last character hands over the pending token too, so a trailing "-play" needs no
        // blank after it. A token whose key is empty is never handed over.
        if ((tokenEnded || i + 1 == text.size()) && !key.empty()) {
            handle(key, value);
            key.clear();
            value.clear();
            valueMode = false;
        }
    }
}

std::optional<std::string> CmdLineOptions(const std::string& commandLine)
{
    size_t pos = 0;
    // "\"my app\" -play x" skips past the closing quote and gives "-play x". "app -play" gives
    // "-play", and "app" alone gives "".
    if (!commandLine.empty() && commandLine[0] == '"') {
        size_t close = commandLine.find('"', 1);
        if (close == std::string::npos)
            return std::nullopt;
        pos = close + 1;
    }
    size_t blank = commandLine.find(' ', pos);
    if (blank == std::string::npos)
        return std::string();
    return commandLine.substr(blank + 1);
}

}  // namespace Kit
