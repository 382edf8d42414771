/*
 * Plays sound files and beeps through Qt, or hands the request to a hook when one is set. playFile
 * maps the path and checks the file before choosing, so a hook is not told of a missing file.
 */
#include "platform/sound/sound.h"

#include "platform/paths/paths.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <cstdio>

namespace orvessa::sound {

namespace {

SoundHook &hook() {
    static SoundHook current;
    return current;
}

// One player for the program, so a new alarm replaces the one still sounding.
QSoundEffect *player() {
    static QPointer<QSoundEffect> effect;
    // The application owns the player and deletes it; QPointer then turns null instead of
    // dangling. With no application the result is null and playFile returns false.
    if (!effect && QCoreApplication::instance())
        effect = new QSoundEffect(QCoreApplication::instance());
    return effect;
}

} // namespace

bool playFile(const std::string &path) {
    const std::string host = paths::hostPath(path);
    if (host.empty() || !QFileInfo(QString::fromStdString(host)).isFile()) {
        std::fprintf(stderr, "orvessa: no sound file %s\n", path.c_str());
        return false;
    }
    if (hook()) {
        hook()({SoundRequest::Kind::File, host});
        return true;
    }
    QSoundEffect *effect = player();
    if (!effect)
        return false;
    const QUrl source = QUrl::fromLocalFile(QString::fromStdString(host));
    effect->stop();
    // A repeated alarm keeps the source already set and just starts over.
    if (effect->source() != source)
        effect->setSource(source);
    effect->play();
    return true;
}

void beep() {
    if (hook()) {
        hook()({SoundRequest::Kind::Beep, {}});
        return;
    }
    QApplication::beep();
}

SoundHook setSoundHook(SoundHook replacement) {
    // After the swap the parameter holds the previous hook, which is returned.
    std::swap(hook(), replacement);
    return replacement;
}

} // namespace orvessa::sound
