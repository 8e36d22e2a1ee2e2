#include "ui/look/theme.h"

#include "ui/look/theme_sheets.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace vexlo {
namespace {

QString quoted_families(const QStringList& families)
{
    QStringList quoted;
    for (const QString& family : families)
        quoted << QLatin1Char('"') + family + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

void append_unique(QStringList& families, const QString& family)
{
    if (!family.isEmpty() && !families.contains(family))
        families << family;
}

} // namespace

const QList<ThemeName>& theme_names()
{
    static const QList<ThemeName> names = {
        {Theme::dark, QStringLiteral("Тёмная")},
        {Theme::light, QStringLiteral("Светлая")},
        {Theme::glass, QStringLiteral("Liquid Glass")},
    };
    return names;
}

QStringList ui_font_families()
{
    QStringList families = {QStringLiteral("Segoe UI Variable"), QStringLiteral("Segoe UI")};
    if (qGuiApp)
        append_unique(families, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    append_unique(families, QStringLiteral("sans-serif"));
    return families;
}

QStringList code_font_families()
{
    QStringList families = {QStringLiteral("Consolas")};
    if (qGuiApp)
        append_unique(families, QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    append_unique(families, QStringLiteral("monospace"));
    return families;
}

QString app_style(Theme theme)
{
    QString sheet = STYLE + MODERN_STYLE;
    if (theme != Theme::dark)
        sheet += LIGHT_STYLE + LIGHT_MODERN_STYLE;
    if (theme == Theme::glass)
        sheet += GLASS_STYLE;
    sheet.replace(QStringLiteral("@ui_fonts"), quoted_families(ui_font_families()));
    sheet.replace(QStringLiteral("@code_fonts"), quoted_families(code_font_families()));
    return sheet;
}

} // namespace vexlo
