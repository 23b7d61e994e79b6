#pragma once

#include "ScreenCursors.h"

#include <QObject>

namespace Vcl {

// The screen object: the cursor table and the screen-wide cursor (TScreenCursors). A QObject
// still, whose end its suites watch.
class TScreen : public QObject, public TScreenCursors {
    Q_OBJECT

public:
    explicit TScreen(QObject *parent = nullptr);
    ~TScreen() override;
};

// The one screen object, from its construction to its destruction.
extern TScreen *Screen;

} // namespace Vcl
