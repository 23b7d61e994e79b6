#pragma once

#include "Types.h"
#include "qt/QtColors.h"

#include <QFont>
#include <QObject>

namespace Vcl {

// A control's font as the layout stores it. Height < 0 is the character height in pixels, without
// the internal leading (Qt's pixel size); Height > 0 the cell height, character plus internal
// leading, converted with the face's metrics. A face the desktop does not have is replaced by the
// first installed face that stands in for it (the Japanese Windows faces have stand-ins, set up
// with the first conversion).
// Loads the desktop's font configuration, the user's included, as fontconfig's own start would,
// less the parse of every template configuration kept only for their descriptions. Call it before
// Qt starts; where it cannot, fontconfig starts as usual.
void LoadFontConfiguration();

class TFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(Vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(Vcl::TFontStyles Style READ Style WRITE SetStyle)

public:
    explicit TFont(QObject *parent = nullptr);

    int Charset() const { return m_charset; }
    void SetCharset(int charset);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    int Height() const { return m_height; }
    void SetHeight(int height);
    QString Name() const { return m_name; }
    void SetName(const QString &name);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);

    QFont ToQFont() const;

signals:
    void Changed();

private:
    int m_charset = 1;
    TColor m_color = clWindowText;
    int m_height = -11;
    QString m_name = QStringLiteral("Tahoma");
    TFontStyles m_style;
};

} // namespace Vcl
