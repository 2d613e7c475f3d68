// Own-food export files: the input is taken as a whole .exp file (archive checks, member
// read) and, separately, as the INI member itself.
#include "FuzzSupport.h"

#include "food/ExpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray member;
    QString error;
    if (readExpMember(fuzz::inputFile(QStringLiteral("lm_export_x.exp"), data, size), &member, &error)) {
        fuzz::require(member.size() <= 16 * 1024 * 1024, "member within its size limit");
        ExpIniDocument::fromBytes(member);
    } else {
        fuzz::require(!error.isEmpty(), "a refused file has a reason");
    }
    const ExpIniDocument doc = ExpIniDocument::fromBytes(fuzz::bytes(data, size));
    for (const ExpIniDocument::Section& s : doc.sections()) {
        s.value(QStringLiteral("Long_Desc"));
        s.contains(QStringLiteral("208"));
    }
    ExpIniDocument::fromBytes(doc.toBytes());
    return 0;
}
