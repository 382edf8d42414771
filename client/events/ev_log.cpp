/*
 * Prints event texts at column and line positions, gathering them into documents that go to a
 * printer or to numbered PDF files. The setting is cut into three parts once, and these decide
 * whether there is a device and which maker opens the outputs. PrintText does nothing before
 * BeginPrinting; after it, the first text opens a document, later texts move the kept print
 * position, and the text with end set finishes the document. A failure is told on stderr once,
 * then not again until a document gets through.
 */
#include "client/events/ev_log.h"

#include "common/names.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace orvessa::client {

namespace {

constexpr const char *SettingKey = "EvLogDevice";
constexpr const char *NoDevice = "none";

EvLog *currentLog = nullptr;

// A Windows port name ("LPT1:", "FILE:") in the third place names where a printer sits, not
// a file to write.
bool isPortName(const std::string &part) {
    return !part.empty() && part.back() == ':' && part.find_first_of("/\\") == std::string::npos;
}

} // namespace

EvLog *CurrentEvLog() { return currentLog; }
void SetCurrentEvLog(EvLog *log) { currentLog = log; }

EvLog::EvLog()
    : EvLog(ini::profileString(IniVocabulary[IV_CommanderPrefs], SettingKey, NoDevice, SettingLength + 1)) {}

EvLog::EvLog(const std::string &setting, OutputMaker maker) : maker_(std::move(maker)) {
    font_.setWeight(QFont::Normal);
    ReadSetting(setting.substr(0, SettingLength));
}

EvLog::~EvLog() {
    EndPrinting();
    // Another log may have been registered since, so only this log's own registration is
    // withdrawn.
    if (currentLog == this)
        currentLog = nullptr;
}

// The three parts are taken by their place, so an empty make and model leaves the output file
// third. "none" in a place is nothing there.
void EvLog::ReadSetting(const std::string &setting) {
    setting_ = setting;
    std::string parts[3];
    std::size_t start = 0;
    for (std::string &part : parts) {
        // start moves past the end once a part has run up to it, so missing parts stay empty. In
        // "HP,,/tmp/log.pdf" the commas at 2 and 3 give "HP", "" and "/tmp/log.pdf".
        if (start > setting.size())
            break;
        const std::size_t comma = std::min(setting.find(',', start), setting.size());
        part = setting.substr(start, comma - start);
        if (part == NoDevice)
            part.clear();
        start = comma + 1;
    }
    deviceName_ = parts[0];
    driverName_ = parts[1];
    port_ = parts[2];
    const bool toFile = !port_.empty() && !isPortName(port_);
    logDevice_ = toFile || !deviceName_.empty();
    // A maker handed in is kept, but it does not stand for a device: logDevice_ comes from the
    // setting alone.
    if (maker_ || !logDevice_)
        return;
    if (toFile) {
        const std::string base = paths::hostPath(port_);
        // The counter lives in the lambda and carries on from document to document. It starts at 1
        // for each log, and numbers already on disk are passed over.
        maker_ = [base, next = 1](std::string *error) mutable -> std::unique_ptr<ui::PrintOutput> {
            const std::string file = ReserveNumberedFile(base, next, error);
            if (file.empty())
                return nullptr;
            auto output = ui::openPrintOutput(ui::PrintTarget::toPdf(file), {}, error);
            if (!output) {
                std::error_code ignored;
                std::filesystem::remove(file, ignored); // no empty record left behind
            }
            return output;
        };
    } else {
        const std::string printer = deviceName_;
        maker_ = [printer](std::string *error) {
            return ui::openPrintOutput(ui::PrintTarget::toPrinter(printer), {}, error);
        };
    }
}

std::string EvLog::ReserveNumberedFile(const std::string &base, int &next, std::string *error) {
    const std::filesystem::path path(base);
    const std::string stem = (path.parent_path() / path.stem()).string();
    const std::string extension = path.extension().string();
    for (;; ++next) {
        const std::string file = stem + "-" + std::to_string(next) + extension;
        // O_EXCL makes the test for an existing file and its creation one step, so two stations
        // cannot get the same number. The empty file holds the name until the output is opened on
        // it.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            ++next;
            return file;
        }
        // Other errors, such as a missing folder, would come back for each number, and the loop
        // would not end.
        if (errno != EEXIST) {
            if (error)
                *error = file + ": " + std::strerror(errno);
            return {};
        }
    }
}

void EvLog::BeginPrinting() {
    if (logDevice_)
        printing_ = true;
}

// Also finishes a document whose last text never came; the destructor relies on this.
void EvLog::EndPrinting() {
    if (printing_ && documentOpen_)
        FinishDocument();
    printing_ = false;
}

void EvLog::Failed(const std::string &what) {
    if (!failing_)
        std::fprintf(stderr, "orvessa: event log \"%s\": %s\n", setting_.c_str(), what.c_str());
    failing_ = true;
}

bool EvLog::OpenDocument() {
    std::string error;
    output_ = maker_ ? maker_(&error) : nullptr;
    if (!output_) {
        Failed(error.empty() ? "no printer" : error);
        return false;
    }
    output_->documentName = DocumentName;
    if (!output_->newSheet()) {
        Failed("the " + output_->describe() + " refused the document");
        output_.reset();
        return false;
    }
    documentOpen_ = true;
    return true;
}

void EvLog::FinishDocument() {
    documentOpen_ = false;
    if (!output_)
        return;
    if (output_->finish()) {
        ++documents_;
        if (failing_)
            std::fprintf(stderr, "orvessa: event log \"%s\": printing again\n", setting_.c_str());
        failing_ = false;
    } else {
        Failed("the " + output_->describe() + " could not finish the document");
    }
    output_.reset();
}

void EvLog::PrintText(const std::string &text, int column, int line, bool end) {
    if (!logDevice_ || !printing_)
        return;
    // A failed opening is remembered until the event's last text, so the maker is tried once for
    // the event and not again for each text.
    if (!documentOpen_ && !documentFailed_ && !OpenDocument())
        documentFailed_ = true;
    if (documentOpen_) {
        ui::PageDevice &device = output_->device();
        const int height = device.selectFont(font_).lineHeight;
        const int width = device.textWidth(text);
        const int printable = device.geometry().widthPx;
        if (line == NextLine)
            y_ += height;
        else if (line != SameLine)
            y_ = line;
        switch (column) {
        case SameColumn: break;
        case LeftColumn: x_ = 0; break;
        case MiddleColumn: x_ = printable / 2; break;
        // Two fifths in whole units: for a width of 2000, (2000 - 400) / 2 = 800.
        case TwoFifthsColumn: x_ = (printable - printable / 5) / 2; break;
        default: x_ = OtherColumnX; break;
        }
        device.drawText(x_, y_, text);
        // A following text with SameColumn and SameLine starts where this one ended.
        x_ += width;
    }
    // This stands outside the block above because an event whose document never opened must clear
    // its failure too; the next event then tries again.
    if (end) {
        if (documentOpen_)
            FinishDocument();
        documentFailed_ = false;
    }
}

} // namespace orvessa::client
