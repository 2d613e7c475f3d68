#pragma once
// Photos of nutrition plans in the folder "bilder" of the program folder. A photo is stored
// under a name of our own made from its content ("plan-<digest>.<extension>"), so that
// pictures of the same name from different folders never overwrite each other, and plans
// that show the same picture (a plan and its copies) share one file. A file goes only when
// no plan names it any more.
#include <QString>

// ProgramDir + "bilder/".
QString planPhotoDir();
// The stored name of a picture file: "plan-" + the first 20 hexadecimal digits of the
// SHA-256 digest of its content + the extension in lower case. Empty when it cannot be read.
QString planPhotoName(const QString& sourceFile);
// Copies the picture into "bilder" (unless a file of that name is there already) and returns
// the stored name; empty with a German message when the file is missing, not a picture of an
// accepted kind (JPG, GIF, BMP, PNG) or cannot be copied.
QString storePlanPhoto(const QString& sourceFile, QString* error = nullptr);
// Deletes the photo file when no plan (of any user) names it.
void releasePlanPhoto(const QString& bild);
// Full path of a stored photo when the file exists, else empty.
QString existingPlanPhotoPath(const QString& bild);
