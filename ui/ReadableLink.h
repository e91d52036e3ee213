#pragma once

#include <QObject>

#include "ColourPair.h"

class QLabel;

// Keeps a link's text readable on the face it stands on, as the desktop's
// palette changes.
//
// Where the pair's text reads on the desktop's face at 4.5:1, the link keeps
// its pair: a light face differs from the pair's light background by a shade.
// On a face where it does not (a dark one: blue has 1.5:1 to Adwaita's) a light
// background would stand out of the window, so the link takes the face
// itself and the desktop's link colour, moved towards white or black as far
// as 4.5:1 needs (Adwaita's dark link colour reaches 3.5:1 on its face).
class ReadableLink : public QObject {
    Q_OBJECT

public:
    static constexpr double textContrast = 4.5;

    // Becomes a child of the link; the face is the link's parent's window
    // colour.
    ReadableLink(QLabel* link, const ColourPair& pair);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QLabel* link = nullptr;
    ColourPair pair;
};
