#pragma once
// The imaging library's images and row accesses, one store per process (the host's).
#include "platform/host/host_libraries.h"
#include "platform/host/host_ordinals.h"

#include <cstddef>
#include <map>
#include <vector>

namespace orvessa::host {

struct HostImage {
    ImageFacts facts;
    std::size_t rowBytes = 0;
    std::vector<std::uint8_t> pixels;
};

class ImageStore {
public:
    static ImageStore &get();

    // Negative when refused: an unknown class, a size that is none or too large, a set fault.
    int create(int width, int height, int imageClassAndFlags);
    bool remove(int image);
    HostImage *find(int image);

    // An access stays open (and counted) until closed, also when its image was deleted.
    RowAccess openRows(int image);
    bool closeRows(RowAccess access);
    std::uint8_t *row(RowAccess access, int row);

    int images() const { return static_cast<int>(images_.size()); }
    int accesses() const { return static_cast<int>(accesses_.size()); }

    Faults faults;
    void clear();

private:
    std::map<int, HostImage> images_;
    std::map<RowAccess, int> accesses_;
    int nextImage_ = 1;
    RowAccess nextAccess_ = 1;
};

// Bytes per pixel of a class; 0 for a class the host does not know.
int classBytes(int imageClass);

// A countdown fault: true when the call must fail now.
bool faultDue(int &beforeFailure);

} // namespace orvessa::host
