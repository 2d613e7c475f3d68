/*
 * Holds one user profile from table US_ALL, loads and saves it, and derives body and diet values
 * from it through the body namespace. loadRow reads all profile columns in one query by position.
 * LoadUserByUID runs loadRow on a fresh object and copies that object over only when the whole row
 * was read; otherwise it leaves an object with no user. saveUser writes back only the diet,
 * energy, birthday and anamnesis fields, and only for a loaded user. currentUser keeps one
 * process-wide user that follows reopenings of the main connection, and switchCurrentUser changes
 * that user and announces the change through AppEvents.
 */
#include "users/KalveraUser.h"

#include "core/AppEvents.h"
#include "db/Database.h"
#include "db/Platform.h"
#include "db/Values.h"
#include "users/BodyMetrics.h"
#include "users/Password.h"

#include <QRandomGenerator>
#include <cmath>
#include <memory>

namespace {
// The columns of a profile, in the order they are read.
const QStringList& profileColumns()
{
    // Positions matter: loadRow reads the returned values by index in exactly this order, so a
    // column added here must be read at the matching place there.
    static const QStringList cols = {
        QStringLiteral("groesse"),       QStringLiteral("ualter"),         QStringLiteral("gewicht"),
        QStringLiteral("geschlecht"),    QStringLiteral("taille"),         QStringLiteral("handgelenk"),
        QStringLiteral("fettanteil"),    QStringLiteral("fettanteilb"),    QStringLiteral("huefte"),
        QStringLiteral("eprozent"),      QStringLiteral("kprozent"),       QStringLiteral("fprozent"),
        QStringLiteral("proteinbedarf"), QStringLiteral("efett"),          QStringLiteral("offline"),
        QStringLiteral("GUverwenden"),   QStringLiteral("tverbrauch"),     QStringLiteral("ttverbrauch"),
        QStringLiteral("uname"),         QStringLiteral("Grundumsatz"),    QStringLiteral("bild"),
        QStringLiteral("geburtstag"),    QStringLiteral("anamnese"),       QStringLiteral("anamnese_cord"),
        QStringLiteral("email"),         QStringLiteral("telefon"),        QStringLiteral("vorname"),
        QStringLiteral("nachname"),      QStringLiteral("mk_cord"),        QStringLiteral("md_cord"),
        QStringLiteral("str"),           QStringLiteral("plz"),            QStringLiteral("ort"),
        QStringLiteral("fax"),           QStringLiteral("arbeitgeb"),      QStringLiteral("beruf"),
        QStringLiteral("was_train"),     QStringLiteral("train_regelm"),   QStringLiteral("ziele_erreichen"),
        QStringLiteral("warum_pt"),      QStringLiteral("weshalb_nicht"),  QStringLiteral("sport_noch"),
        QStringLiteral("krankheiten"),   QStringLiteral("notiz")};
    return cols;
}

// Empty text counts as 0; any other text goes through toFloat.
double numberOf(const QString& text) { return text.isEmpty() ? 0.0 : toFloat(text); }
// Both "1" and "-1" count as set, so a flag stored either way reads as true. saveUser writes -1
// for GU_verwenden.
bool flagOf(const QString& text) { return text == u"1" || text == u"-1"; }

// Rounds to nearest, halves to even in the default mode: 1600.5 gives 1600, 1899.6 gives 1900.
int wholeNumber(double v) { return int(std::nearbyint(v)); }
}  // namespace

TKalveraUser::TKalveraUser(const QString& uid, const QSqlDatabase& connection)
    : adoFunctions(connection), UserId(uid), ADOConnection(connection)
{
    // Starts from the defaults of reset, so the profile values are defined before any load.
    reset();
}

// The helper holds its own copy of the connection. Both copies are changed together, so that the
// profile queries and the password check use the same handle.
void TKalveraUser::setConnection(const QSqlDatabase& connection)
{
    ADOConnection = connection;
    adoFunctions.ADOConnection = connection;
}

// Defaults include 1.5 g protein per kg, 1600 kcal for a normal day and 1900 kcal for a training
// day, male sex, and zero for all body measures and diet shares.
void TKalveraUser::reset()
{
    Username.clear();
    Strasse.clear(); PLZ.clear(); Ort.clear(); Fax.clear(); Arbeitgeber.clear(); Beruf.clear();
    Was_trainieren.clear(); Trainieren_regelm.clear(); Ziele_erreichen.clear(); Warum_pt.clear();
    Weshalb_nicht.clear(); Sport_noch.clear(); Krankheiten.clear();
    Gewicht = 0;
    ualter = 0;
    Groesse = 0;
    Maennlich = true;
    Fettanteil = 0;
    Anamnese.clear();
    Taille = 0;
    Handgelenk = 0;
    Fettanteilbenutzen = false;
    Hueftumfang = 0;
    EiweissProzent_Diaet = 0;
    KHProzent_Diaet = 0;
    FettProzent_Diaet = 0;
    Proteinbedarf = 1.5;
    ErwuenschterFettwert = 0;
    Offline_Status = false;
    anamnese_cord.clear();
    GU_verwenden = false;
    TagesVerbrauch_KCAL = 1600;
    TrainingsTagesVerbrauch_KCAL = 1900;
    mk_cord.clear();
    md_cord.clear();
    Geburtstag = QDate(1978, 12, 31);
}

// Returns false, without setting UserId or m_loaded, when the query fails, returns fewer values
// than there are columns, or a conversion fails. Fields assigned before a failed conversion keep
// their new values, which is why LoadUserByUID calls this on a fresh object.
bool TKalveraUser::loadRow(const QString& uid)
{
    QStringList v;
    try {
        const QStringList& cols = profileColumns();
        v = adoFunctions.ado_getSatz(QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                                         QStringLiteral(" FROM US_ALL WHERE pindex = ?"),
                                     cols, {uid});
    } catch (const DbError&) {
        return false;
    }
    if (v.size() < profileColumns().size()) return false;
    try {
        int i = 0;
        Groesse = numberOf(v[i++]);
        // The stored age feeds the pulse values, the resting energy and the birthday fallback
        // below.
        ualter = v[i].isEmpty() ? 0 : toInt(v[i]);
        ++i;
        Gewicht = numberOf(v[i++]);
        // Only "m" counts as male; any other text, empty included, means female.
        Maennlich = v[i++] == u"m";
        Taille = numberOf(v[i++]);
        Handgelenk = numberOf(v[i++]);
        Fettanteil = numberOf(v[i++]);
        Fettanteilbenutzen = flagOf(v[i++]);
        Hueftumfang = numberOf(v[i++]);
        EiweissProzent_Diaet = numberOf(v[i++]);
        KHProzent_Diaet = numberOf(v[i++]);
        FettProzent_Diaet = numberOf(v[i++]);
        Proteinbedarf = numberOf(v[i++]);
        ErwuenschterFettwert = numberOf(v[i++]);
        Offline_Status = flagOf(v[i++]);
        GU_verwenden = flagOf(v[i++]);
        TagesVerbrauch_KCAL = numberOf(v[i++]);
        TrainingsTagesVerbrauch_KCAL = numberOf(v[i++]);
        Username = v[i++];
        ManuellerGrundumsatz = numberOf(v[i++]);
        m_bild = v[i++];
        QString birthday = v[i++];
        Anamnese = v[i++];
        anamnese_cord = v[i++];
        email = v[i++];
        telefon = v[i++];
        vorname = v[i++];
        nachname = v[i++];
        mk_cord = v[i++];
        md_cord = v[i++];
        Strasse = v[i++];
        PLZ = v[i++];
        Ort = v[i++];
        Fax = v[i++];
        Arbeitgeber = v[i++];
        Beruf = v[i++];
        Was_trainieren = v[i++];
        Trainieren_regelm = v[i++];
        Ziele_erreichen = v[i++];
        Warum_pt = v[i++];
        Weshalb_nicht = v[i++];
        Sport_noch = v[i++];
        Krankheiten = v[i++];
        Notiz = v[i++];

        const QDate today = appClock().today();
        // Without a stored birthday, one is derived from the stored age at 365 days a year.
        // Example: age 30 gives today minus 10950 days, which ageInYears turns back into 30.
        if (birthday.isEmpty())
            birthday = today.addDays(-qint64(ualter) * 365).toString(QStringLiteral("dd.MM.yyyy"));
        QDate parsed;
        // Only a ten-character text in day.month.year form is parsed; any other text gives today
        // as the birthday.
        if (birthday.size() == 10) parsed = QDate::fromString(birthday.trimmed(), QStringLiteral("dd.MM.yyyy"));
        Geburtstag = parsed.isValid() ? parsed : today;
    } catch (const ConversionError&) {
        return false;
    }
    UserId = uid;
    // Stored zeros for the day energies fall back to the same defaults that reset uses.
    if (TagesVerbrauch_KCAL == 0) TagesVerbrauch_KCAL = 1600;
    if (TrainingsTagesVerbrauch_KCAL == 0) TrainingsTagesVerbrauch_KCAL = 1900;
    m_loaded = true;
    return true;
}

bool TKalveraUser::LoadUserByUID(const QString& uid)
{
    // The id "0" means no user and is refused at once, without touching the object. UseOldBMI is
    // copied to both replacement objects, so the choice of BMI formula survives a reload, whether
    // it succeeds or fails.
    if (uid == u"0") return false;
    TKalveraUser fresh(uid, ADOConnection);
    fresh.UseOldBMI = UseOldBMI;
    if (fresh.loadRow(uid)) {
        *this = fresh;
        return true;
    }
    // Nothing of a half-read row stays behind: the object holds no user.
    TKalveraUser empty(QStringLiteral("0"), ADOConnection);
    empty.UseOldBMI = UseOldBMI;
    *this = empty;
    return false;
}

void TKalveraUser::reLoadUser()
{
    // Reloads the present id from the database; if the reload fails, the object holds no user
    // afterwards.
    if (!UserId.isEmpty() && UserId != u"0") LoadUserByUID(UserId);
}

QString TKalveraUser::getUserIDbyUsername(const QString& name) const
{
    try {
        const auto t = adoFunctions.ado_getTable(QStringLiteral("SELECT pindex FROM US_ALL WHERE uname = ?"), {name});
        // When several profiles share the name, the last returned row wins; a query error gives an
        // empty id.
        return t->rowCount() > 0 ? t->text(t->rowCount() - 1, 0) : QString();
    } catch (const DbError&) {
        return QString();
    }
}

bool TKalveraUser::LoadUserByName(const QString& name)
{
    // An empty id counts as an unknown name.
    const QString id = getUserIDbyUsername(name);
    if (id.isEmpty()) {
        LoadUserByUID(QString());  // leaves no user behind
        return false;
    }
    UserId = id;
    return LoadUserByUID(id);
}

bool TKalveraUser::saveUser()
{
    // Refuses when no user is loaded or the id is empty or "0". The day energies are stored as
    // whole numbers, GU_verwenden as -1 or 0, and the birthday as year-month-day (empty when
    // invalid). Profile fields outside this list are never written here.
    if (!m_loaded || UserId.isEmpty() || UserId == u"0") return false;
    const QString birthday = Geburtstag.isValid() ? Geburtstag.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    return adoFunctions.ado_sendcommand(
        QStringLiteral("UPDATE US_ALL SET tverbrauch = ?, ttverbrauch = ?, GUverwenden = ?, Grundumsatz = ?, "
                       "eprozent = ?, kprozent = ?, fprozent = ?, proteinbedarf = ?, efett = ?, geburtstag = ?, "
                       "anamnese = ?, anamnese_cord = ?, mk_cord = ?, md_cord = ? WHERE pindex = ?"),
        {wholeNumber(TagesVerbrauch_KCAL), wholeNumber(TrainingsTagesVerbrauch_KCAL), GU_verwenden ? -1 : 0,
         ManuellerGrundumsatz, EiweissProzent_Diaet, KHProzent_Diaet, FettProzent_Diaet, Proteinbedarf,
         ErwuenschterFettwert, birthday, Anamnese, anamnese_cord, mk_cord, md_cord, UserId});
}

bool TKalveraUser::validatePassword(const QString& candidate) const
{
    // Returns false without a loaded user, and also when the password lookup raises a database
    // error.
    if (!m_loaded) return false;
    try {
        return checkUserPassword(ADOConnection, UserId, candidate);
    } catch (const DbError&) {
        return false;
    }
}

// ---- Derived values ----

int TKalveraUser::Alter() const { return body::ageInYears(Geburtstag, appClock().today()); }
QString TKalveraUser::AlterAsString() const { return QString::number(Alter()); }
QString TKalveraUser::GeburtstagAsString() const { return Geburtstag.toString(QStringLiteral("dd.MM.yyyy")); }
QString TKalveraUser::fettanteilAsString() const { return numberText(Fettanteil); }
QString TKalveraUser::GroesseAsString() const { return numberText(Groesse); }
QString TKalveraUser::GewichtAsString() const { return numberText(Gewicht); }
QString TKalveraUser::Geschlecht() const
{
    return Maennlich ? QStringLiteral("männlich") : QStringLiteral("weiblich");
}

// Names the first diet, by index, whose three shares match the user's exactly. It is empty when no
// diet matches or the query fails.
QString TKalveraUser::Diaet_Name() const
{
    try {
        const auto t = adoFunctions.ado_getTable(
            QStringLiteral("SELECT Bezeichnung FROM Diaeten WHERE Protein = ? AND Kohlenhydrate = ? AND Fett = ? "
                           "ORDER BY \"index\""),
            {EiweissProzent_Diaet, KHProzent_Diaet, FettProzent_Diaet});
        return t->rowCount() > 0 ? t->plainText(0, 0) : QString();
    } catch (const DbError&) {
        return QString();
    }
}

double TKalveraUser::FettanteilFuerBerechnung() const
{
    // The measured share counts only when Fettanteilbenutzen is set. BMI_neu, the fat-free weight,
    // FFMI and desiredWeightFor all take their share from here.
    return Fettanteilbenutzen ? Fettanteil : body::defaultFatShare(Maennlich);
}

double TKalveraUser::BMI() const { return body::bmiOld(Groesse, Gewicht); }

double TKalveraUser::BMI_neu() const
{
    // A weight of zero or below gives 0 before the formula runs.
    if (Gewicht <= 0) return 0;
    return calcBMIneu_(Groesse, Gewicht, FettanteilFuerBerechnung());
}

// UseOldBMI picks the formula both for the shown value and for the interpretation.
double TKalveraUser::BMI_used() const { return UseOldBMI ? BMI() : BMI_neu(); }
QString TKalveraUser::BMI_Interpretation() const { return getBMIInterPretation(BMI_used()); }
double TKalveraUser::NormalGewicht() const { return body::normalWeight(Groesse); }
double TKalveraUser::IdealGewicht() const { return body::idealWeight(Groesse, Maennlich); }
double TKalveraUser::FettfreiesGewicht() const { return body::fatFreeWeight(Gewicht, FettanteilFuerBerechnung()); }
// The pulse values and the resting energy use the stored age ualter, while genFettAnteilBewertung
// uses Alter() from the birthday.
QString TKalveraUser::PulsZumFettVerbrennen() const { return body::fatBurningPulseRange(ualter); }
double TKalveraUser::PulsOptimal() const { return body::pulseOptimal(ualter); }
double TKalveraUser::PulsLast() const { return body::pulseLoad(ualter); }
double TKalveraUser::PulsMaximal() const { return body::pulseMax(ualter); }
double TKalveraUser::OberarmUmfang() const { return body::upperArmGirth(Handgelenk); }
double TKalveraUser::RuheEnergieBedarf() const { return body::restingEnergy(Gewicht, Groesse, ualter, Maennlich); }
double TKalveraUser::HipWaistRatio() const { return body::waistHipRatio(Taille, Hueftumfang); }
QString TKalveraUser::GynoTyp() const { return body::fatDistribution(HipWaistRatio(), Maennlich); }
double TKalveraUser::FFMI() const { return body::ffmi(Groesse, Gewicht, FettanteilFuerBerechnung()); }
double TKalveraUser::ProteinbedarfErechnet() const { return body::proteinPerDay(Gewicht, Proteinbedarf); }
double TKalveraUser::KHbedarf() const
{
    return body::carbohydrateNeed(ProteinbedarfErechnet(), EiweissProzent_Diaet, KHProzent_Diaet);
}
double TKalveraUser::Fettbedarf() const
{
    return body::fatNeed(ProteinbedarfErechnet(), EiweissProzent_Diaet, FettProzent_Diaet);
}
double TKalveraUser::Grundumsatz() const { return body::basalRate(Gewicht, Maennlich); }
// With GU_verwenden the manual value is used as entered; otherwise the basal rate is computed from
// weight and sex.
double TKalveraUser::GewaehlterGrundumsatz() const { return GU_verwenden ? ManuellerGrundumsatz : Grundumsatz(); }

double TKalveraUser::calcBMIneu_(double height, double weight, double fatShare)
{
    return body::bmiNew(height, weight, fatShare);
}
QString TKalveraUser::getBMIInterPretation(double bmi) { return body::bmiInterpretation(bmi); }
QString TKalveraUser::getRuhePuls_Inter(double pulse) { return body::restingPulseText(pulse); }
int TKalveraUser::getRuhePuls_Inter_SkalaIndex(double pulse) { return body::restingPulseIndex(pulse); }
int TKalveraUser::getHST_SkalaIndex(double value) { return body::hstIndex(value); }
QString TKalveraUser::genFettAnteilBewertung(double fatShare) const
{
    return body::fatShareRating(fatShare, Alter(), Maennlich);
}

// ---- Free functions ----

QString randomText(int length, const QString& alphabet)
{
    QString out;
    // An empty alphabet or a length of 0 or less gives an empty text. Each character is drawn
    // uniformly from the alphabet with the global generator.
    if (alphabet.isEmpty() || length <= 0) return out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out += alphabet.at(int(QRandomGenerator::global()->bounded(quint32(alphabet.size()))));
    return out;
}

QString randomDigits(int length) { return randomText(length, QStringLiteral("0123456789")); }

// ---- The current user ----

TKalveraUser& currentUser()
{
    // One object for the whole process; every caller gets the same one. It is created on first use
    // with id "0", so it exists but holds no user.
    static std::unique_ptr<TKalveraUser> user;
    const QSqlDatabase db = mainDatabase();
    if (!user) {
        user = std::make_unique<TKalveraUser>(QStringLiteral("0"), db);
        // Let go of the handle when the main connection closes (restore, compaction, tests).
        addMainDatabaseCloseHandler([] {
            if (user) user->setConnection(QSqlDatabase());
        });
    } else if (!user->ADOConnection.isOpen() || user->ADOConnection.connectionName() != db.connectionName()) {
        // The main connection was reopened (restore, compaction, another data folder).
        user->setConnection(db);
    }
    return *user;
}

// True only after a successful load that no failed load has replaced since.
bool hasCurrentUser() { return currentUser().isLoaded(); }

bool switchCurrentUser(const QString& uid)
{
    TKalveraUser& u = currentUser();
    bool ok = false;
    // Empty or "0" clears the current user and returns false. userChanged is emitted in every
    // case, including when loading fails.
    if (uid.isEmpty() || uid == u"0") u.LoadUserByUID(QString());  // no user
    else ok = u.LoadUserByUID(uid);
    Q_EMIT AppEvents::instance().userChanged();
    return ok;
}

QString lastActiveUserId()
{
    try {
        const QStringList ids =
            db_getlist(mainDatabase(), QStringLiteral("SELECT pindex FROM US_ALL WHERE letzter = '1'"),
                       QStringLiteral("pindex"));
        // When several profiles are marked with letzter = '1', the last returned one is taken. The
        // result is empty when none is marked or the query fails.
        return ids.isEmpty() ? QString() : ids.last();
    } catch (const DbError&) {
        return QString();
    }
}

bool loadLastActiveUser()
{
    // Runs hashClearPasswords on the main database before switching. With no marked profile, the
    // current user is cleared and false is returned.
    hashClearPasswords(mainDatabase());
    return switchCurrentUser(lastActiveUserId());
}
