#pragma once
// The station's badging settings in [Badge] of the main INI file: whether badging is on, how
// photos are captured, where the badge designer and its layout file live, and the names of up
// to 64 badge templates by slot. Loaded when made, written back on request.
#include "common/nstring.h"

#include <array>
#include <string_view>

namespace orvessa {

class TBadgingSettings {
public:
    static constexpr int TemplateSlots = 64;
    // Texts hold at most this many characters, as their fixed buffers did.
    static constexpr std::size_t TextLimit = 127;

    TBadgingSettings();

    void Load();
    // Writes every setting; an empty template slot removes its key, so a cleared template
    // stays cleared. True when every key was written.
    bool Save() const;

    bool GetExists() const { return exists_; }
    // "Exists" alone, read now, without loading the rest (64 template keys among it).
    static bool ReadExists();
    void SetExists(bool on) { exists_ = on; }
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool GetPictureOnly() const { return pictureOnly_; }
    void SetPictureOnly(bool on) { pictureOnly_ = on; }
    // 0 video camera, 1 TWAIN, 2 bitmap file; other numbers are kept as they are.
    int GetVideo() const { return video_; }
    void SetVideo(int video) { video_ = video; }

    // Each getter copies the text; false (and "") when it is empty.
    bool GetDesignerPath(nstring &path) const;
    void SetDesignerPath(const char *path);
    bool GetBadgePath(nstring &path) const;
    void SetBadgePath(const char *path);
    // The folder of the stored badge pictures: the badge path without its extension, then
    // ".~~~\" ("c:\qarvo\velcor.idc" gives "c:\qarvo\velcor.~~~\").
    bool GetPictureDir(nstring &folder) const;

    // False (and "", nothing stored) for a slot outside 0-63; the getter also for an empty slot.
    bool GetTemplate(nstring &text, int slot) const;
    bool SetTemplate(const char *text, int slot);
    static bool IsValidTemplateIndex(int slot) { return slot >= 0 && slot < TemplateSlots; }

private:
    bool exists_ = false;
    bool enabled_ = false;
    bool pictureOnly_ = false;
    int video_ = 0;
    nstring designerPath_;
    nstring badgePath_;
    std::array<nstring, TemplateSlots> templates_;
};

// Whether a badge row's PhotoFile names a file in the picture folder: a bare file name, with
// no folder, drive or parent in it (the designer, another program, writes the field).
bool IsBarePictureName(std::string_view name);

} // namespace orvessa
