#pragma once

#include "Types.h"
#include "qt/QtColors.h"
#include "qt/QtProperties.h"

#include <QFont>
#include <QObject>

namespace Vcl {

// A control's font as the layout stores it. Height < 0 is the character height in pixels, without
// the internal leading (Qt's pixel size); Height > 0 the cell height, character plus internal
// leading, converted with the face's metrics. A face the desktop does not have is replaced by the
// first installed face that stands in for it (the Japanese Windows faces have stand-ins, set up
// with the first conversion).
class TFont : public QObject, public TObject {
    Q_OBJECT
    VCL_CLASS(TFont, TObject)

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

    static constexpr auto StoredProperties
        = Vcl::StoredProperties(Property<&TFont::Charset, &TFont::SetCharset>("Charset"),
            Property<&TFont::Color, &TFont::SetColor>("Color"),
            Property<&TFont::Height, &TFont::SetHeight>("Height"),
            Property<&TFont::Name, &TFont::SetName>("Name"),
            Property<&TFont::Style, &TFont::SetStyle>("Style"));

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
