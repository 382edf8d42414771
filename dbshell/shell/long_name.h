#pragma once
// TLongName: an object path (network, APM and point names joined by "@") held both whole and
// as its three parts, and the path of a door found in the point table. The point part is all
// that follows the second separator, further separators included.
#include "common/nstring.h"

#include <memory>
#include <string>

class pxPoint;

class TLongName {
public:
    // Ways FindDoorPath looks a door up: by the door's name, or by its hash number.
    static constexpr int kDoorByName = 3;
    static constexpr int kDoorByHash = 14;

    TLongName();
    explicit TLongName(const char *path);
    ~TLongName();
    TLongName(const TLongName &) = delete;
    TLongName &operator=(const TLongName &) = delete;

    // Stores the path and splits it; answers how many parts it found (0 to 3, an empty last
    // part not counted).
    int SetLongName(const char *path);
    // Joins the parts into the whole name, then splits that again: a point part without an
    // APM part is dropped.
    void SetParts(const char *network, const char *apm, const char *point);
    // Joins the parts into the whole name and copies it out.
    const char *GetLongName(nstring &out);
    void SetSeparator(const char *separator);

    // The path of the door (an "Access" row of table "point") whose Name (kDoorByName) or
    // Hash Number (kDoorByHash) is key; this object then holds that path. Empty, and this
    // object unchanged, when there is none, the key is empty or the mode is another.
    const char *FindDoorPath(nstring &out, const char *key, int mode);

    const std::string &LongName() const { return whole_; }
    const std::string &Network() const { return network_; }
    const std::string &Apm() const { return apm_; }
    const std::string &Point() const { return point_; }

private:
    int Split();
    std::string Join() const;

    std::unique_ptr<pxPoint> points_;
    std::string separator_ = "@";
    std::string whole_, network_, apm_, point_;
};
