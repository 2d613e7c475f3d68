#pragma once
// Where report pages and their pictures go and how their files are named: the preview
// pages in the temporary folder, the names proposed by the save dialogs (with the right
// extension), and the report templates, which are read and written only inside the
// program's "templates" folder.
#include <QDateTime>
#include <QString>

// "prn_<ddMMyyyy>_<HHmmss>.htm": two previews within the same second share the name.
QString previewFileName(const QDateTime& now);
// The body check page "kv_<UserId>.htm" and the template preview "test_<UserId>.htm".
QString bodyCheckFileName(const QString& userId);
QString templatePreviewFileName(const QString& userId);

// Writes the page (UTF-8) into the folder under the name, replacing an existing file;
// returns the full path, or the empty text with a German error message.
QString writeReportPage(const QString& folder, const QString& fileName, const QString& html, QString* error);

// The chosen file name with the wanted extension (".jpg", ".html", ".pdf"): an existing
// other extension is replaced ("bild.png" -> "bild.jpg"), a missing one added; the same
// extension in another letter case is kept.
QString withExtension(const QString& fileName, const QString& extension);
// The proposals of the save dialogs.
QString proposedImageName(const QString& userName, const QString& day, const QString& kind);  // "<u>_<d>_<k>_grafik.jpg"
QString proposedPlanName(const QString& userName);                                             // "<u>_plan.html"
// A report's PDF: the name of its page with ".pdf" ("prn_14032024_101500.pdf").
QString proposedPdfName(const QString& pageFile);
// Text of the question before an existing file is replaced.
QString overwriteQuestion(const QString& fileName);

// ---- Report templates ----

// The template file of a tmpl_data row (relative to the program folder, such as
// "templates/tmpl_kv.tpl") as an absolute path inside ProgramDir + "templates/". A name
// that is absolute or leads outside that folder gives the empty text and a German error.
QString templateFilePath(const QString& programDir, const QString& relativeName, QString* error);
// Reads a template (UTF-8); false with a German error when refused, missing or unreadable.
bool readTemplateFile(const QString& programDir, const QString& relativeName, QString* text, QString* error);
// Writes a template back (atomically); false with a German error.
bool writeTemplateFile(const QString& programDir, const QString& relativeName, const QString& text, QString* error);
