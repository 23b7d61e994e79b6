#pragma once

#include "Published.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace Vcl {

class TForm;

// A layout that cannot be applied; the message names what is wrong and where.
class ELayoutError : public std::runtime_error {
public:
    explicit ELayoutError(const QString &message);
    QString Message() const { return QString::fromUtf8(what()); }
};

// Applies an XML layout to a freshly constructed form, in stored order:
//   <object class="TForm1" name="Form1">
//     <property name="Caption">Form1</property>
//     <property name="OnCreate">FormCreate</property>
//     <object class="TScrollBox" name="ScrollBox1"> ... </object>
//   </object>
// Each <object> is created owned by the form, parented to the enclosing object and stored in the
// form's property of the same name; dotted property names reach sub-objects (Font.Height);
// On... properties bind the form's method of that name; a byte-array property may name a
// resource file (src) and wrap it as picture data (graphic="TBitmap"). Fields, methods and the
// class's name are those the form's class publishes.
// Throws ELayoutError for anything it does not know or cannot convert.
void ReadLayout(TForm *form, const TPublishedObject &published, const QByteArray &xml);
template <class T> void ReadLayout(T *form, const QByteArray &xml)
{
    ReadLayout(form, Published(*form), xml);
}

// The layout resource named after the form's class, compared without regard to case,
// among the resources under :/layout. Throws ELayoutError when there is none.
QByteArray FindLayoutResource(const QString &className);

} // namespace Vcl
