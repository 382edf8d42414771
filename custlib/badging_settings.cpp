/*
 * Keeps one in-memory copy of the station's badging settings. Load fills it from the INI section,
 * with a default for a missing key; the setters change only the copy, and Save writes the whole
 * copy back, so a change is lost unless Save is called. The getters answer from the copy and do
 * not see later edits of the file until Load runs again; ReadExists alone goes past the copy to
 * the file.
 */
#include "custlib/badging_settings.h"

#include "common/names.h"
#include "platform/ini/ini.h"

#include <optional>
#include <string>

namespace orvessa {

namespace {

const char *section() { return IniVocabulary[IV_Badge]; }
constexpr const char *ExistsKey = "Exists";
constexpr const char *PictureOnlyKey = "Picture Only";
constexpr const char *VideoKey = "Video";
constexpr const char *DesignerKey = "Cresmark";
constexpr const char *DefaultDesigner = "c:\\qarvo\\cm.exe";
constexpr const char *DefaultBadgePath = "c:\\qarvo\\velcor.idc";
constexpr std::size_t TextBuffer = TBadgingSettings::TextLimit + 1;

std::string templateKey(int slot) { return "Template" + std::to_string(slot); }

std::string readText(const char *key, const char *def) { return ini::profileString(section(), key, def, TextBuffer); }

// A text cut to the limit, never inside a UTF-8 character.
nstring limited(const char *text) {
    std::string s = text ? text : "";
    if (s.size() > TBadgingSettings::TextLimit) {
        // s[cut] is the first byte to be dropped. While it is a continuation byte (10xxxxxx),
        // cutting there would split a character, so the cut moves back. With a two-byte character
        // at bytes 126 and 127 the cut goes from 127 to 126, and 126 bytes stay.
        std::size_t cut = TBadgingSettings::TextLimit;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;
        s.resize(cut);
    }
    return nstring(s.c_str());
}

// The target is overwritten even when the source is empty, so a caller is not left with an old
// text after a false.
bool copyOut(const nstring &from, nstring &to) {
    to = from;
    return !from.IsEmpty();
}

} // namespace

TBadgingSettings::TBadgingSettings() { Load(); }

bool TBadgingSettings::ReadExists() { return ini::profileFlag(section(), ExistsKey, "N"); }

void TBadgingSettings::Load() {
    exists_ = ini::profileFlag(section(), ExistsKey, "N");
    enabled_ = ini::profileFlag(section(), IniVocabulary[IV_Enabled], "N");
    pictureOnly_ = ini::profileFlag(section(), PictureOnlyKey, "N");
    video_ = ini::profileInt(section(), VideoKey, 0);
    designerPath_ = readText(DesignerKey, DefaultDesigner).c_str();
    badgePath_ = readText(IniVocabulary[IV_BadgePath], DefaultBadgePath).c_str();
    for (int slot = 0; slot < TemplateSlots; ++slot)
        templates_[static_cast<std::size_t>(slot)] = readText(templateKey(slot).c_str(), "").c_str();
}

bool TBadgingSettings::Save() const {
    auto flag = [](bool on) { return std::string(on ? "Y" : "N"); };
    bool written = true;
    auto write = [&](const std::string &key, const std::optional<std::string> &value) {
        // The write stands first in the && so that the remaining keys are still written after one
        // has failed; the other order would skip them.
        written = ini::writeProfileString(section(), key, value) && written;
    };
    write(ExistsKey, flag(exists_));
    write(IniVocabulary[IV_Enabled], flag(enabled_));
    write(PictureOnlyKey, flag(pictureOnly_));
    write(VideoKey, std::to_string(video_));
    write(DesignerKey, std::string(designerPath_.Text()));
    write(IniVocabulary[IV_BadgePath], std::string(badgePath_.Text()));
    for (int slot = 0; slot < TemplateSlots; ++slot) {
        const nstring &text = templates_[static_cast<std::size_t>(slot)];
        write(templateKey(slot), text.IsEmpty() ? std::nullopt : std::optional<std::string>(text.Text()));
    }
    return written;
}

bool TBadgingSettings::GetDesignerPath(nstring &path) const { return copyOut(designerPath_, path); }
void TBadgingSettings::SetDesignerPath(const char *path) { designerPath_ = limited(path); }
bool TBadgingSettings::GetBadgePath(nstring &path) const { return copyOut(badgePath_, path); }
void TBadgingSettings::SetBadgePath(const char *path) { badgePath_ = limited(path); }

bool TBadgingSettings::GetPictureDir(nstring &folder) const {
    folder = "";
    if (badgePath_.IsEmpty())
        return false;
    std::string path = badgePath_.Text();
    const std::size_t nameStart = path.find_last_of("\\/:");
    const std::size_t dot = path.rfind('.');
    // A dot starts an extension only when it comes after the last separator: c:\a.b\velcor has its
    // dot at 4 and its last separator at 6, so nothing is cut.
    if (dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart))
        path.resize(dot);
    folder = (path + ".~~~\\").c_str();
    return true;
}

bool TBadgingSettings::GetTemplate(nstring &text, int slot) const {
    text = "";
    if (!IsValidTemplateIndex(slot))
        return false;
    return copyOut(templates_[static_cast<std::size_t>(slot)], text);
}

bool TBadgingSettings::SetTemplate(const char *text, int slot) {
    if (!IsValidTemplateIndex(slot))
        return false;
    templates_[static_cast<std::size_t>(slot)] = limited(text);
    return true;
}

bool IsBarePictureName(std::string_view name) {
    // The two dot names hold no separator and need their own tests; ..\a.bmp fails on its
    // backslash and c:a.bmp on its colon.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
}

} // namespace orvessa
