#pragma once
// The profile of one user (one row of US_ALL) with every body metric and diet figure
// derived from it, and the program's current user.
#include "db/TAdoKalvera.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

class TKalveraUser {
public:
    // Creates the helper on the connection and resets the fields; loads nothing.
    TKalveraUser(const QString& uid, const QSqlDatabase& connection);

    // ---- Stored profile (US_ALL column in the comment) ----
    QString Username;                       // uname, unique among users
    QString Strasse, PLZ, Ort, Fax, Arbeitgeber, Beruf;  // str, plz, ort, fax, arbeitgeb, beruf
    QString Was_trainieren, Trainieren_regelm, Ziele_erreichen, Warum_pt, Weshalb_nicht, Sport_noch,
        Krankheiten;                        // questionnaire answers
    double Gewicht = 0;                     // gewicht, kg
    int ualter = 0;                         // ualter: age as stored with the profile (pulses, resting energy)
    double Groesse = 0;                     // groesse, cm
    bool Maennlich = true;                  // geschlecht == "m"
    double Fettanteil = 0;                  // fettanteil, measured body-fat share %
    TAdoKalvera adoFunctions;               // this object's data helper
    QString UserId;                         // pindex as text; "0" or empty: no user
    QString Anamnese;                       // anamnese
    double Taille = 0;                      // taille, cm
    double Handgelenk = 0;                  // handgelenk, cm
    bool Fettanteilbenutzen = false;        // fettanteilb: use the measured fat share
    double Hueftumfang = 0;                 // huefte, cm
    double EiweissProzent_Diaet = 0;        // eprozent: share of daily energy from protein %
    double KHProzent_Diaet = 0;             // kprozent
    QString Notiz;                          // notiz
    double FettProzent_Diaet = 0;           // fprozent
    double Proteinbedarf = 1.5;             // proteinbedarf, g per kg body weight per day
    double ErwuenschterFettwert = 0;        // efett, desired fat share %
    bool Offline_Status = false;            // offline
    QString anamnese_cord;                  // anamnese_cord
    QString email, vorname, nachname, telefon;
    bool GU_verwenden = false;              // GUverwenden: use the manual basal rate
    double TagesVerbrauch_KCAL = 1600;      // tverbrauch: maximum intake on a normal day
    double TrainingsTagesVerbrauch_KCAL = 1900;  // ttverbrauch: maximum intake on a training day
    QSqlDatabase ADOConnection;             // the connection given at construction
    QString mk_cord, md_cord;
    bool UseOldBMI = false;                 // report the old BMI formula; never stored
    double ManuellerGrundumsatz = 0;        // Grundumsatz column: manually entered basal rate
    QDate Geburtstag;                       // geburtstag

    QString bild() const { return m_bild; }  // photo file name in "kbilder"
    // Fat distribution text of the present waist/hip ratio.
    QString GynoTyp() const;

    // ---- Loading and saving ----
    void reset();
    // Loads the row into a fresh object and takes it over only on success. "0" returns
    // false and changes nothing; any other failure leaves the object without a user.
    bool LoadUserByUID(const QString& uid);
    void reLoadUser();
    QString getUserIDbyUsername(const QString& name) const;
    bool LoadUserByName(const QString& name);
    // Writes the diet and energy settings of a loaded user (nothing for no user).
    // Returns false when nothing was written.
    bool saveUser();
    // Argon2id-checked password of the loaded user.
    bool validatePassword(const QString& candidate) const;
    // True after a successful load (UserId names an existing row).
    bool isLoaded() const { return m_loaded; }
    // Points the object (and its helper) at another connection.
    void setConnection(const QSqlDatabase& connection);

    // ---- Derived values, recomputed on every call ----
    int Alter() const;
    QString AlterAsString() const;
    QString GeburtstagAsString() const;
    QString fettanteilAsString() const;
    QString GroesseAsString() const;
    QString GewichtAsString() const;
    QString Geschlecht() const;             // "männlich" / "weiblich"
    QString Diaet_Name() const;             // Bezeichnung of the Diaeten row with the three target shares
    // The fat share the calculations use: the measured one when Fettanteilbenutzen,
    // else 12 % for a male and 18 % for a female user. Fettanteil itself is never changed.
    double FettanteilFuerBerechnung() const;
    double BMI() const;                     // old formula
    double BMI_neu() const;                 // new formula
    double BMI_used() const;
    QString BMI_Interpretation() const;
    double NormalGewicht() const;
    double IdealGewicht() const;
    double FettfreiesGewicht() const;
    QString PulsZumFettVerbrennen() const;
    double PulsOptimal() const;
    double PulsLast() const;
    double PulsMaximal() const;
    double OberarmUmfang() const;
    double RuheEnergieBedarf() const;
    double HipWaistRatio() const;           // waist over hip
    double FFMI() const;
    double ProteinbedarfErechnet() const;   // g protein per day
    double KHbedarf() const;                // g carbohydrate per day from the protein need
    double Fettbedarf() const;              // g fat per day from the protein need
    double Grundumsatz() const;             // computed basal metabolic rate
    // The basal rate in use: ManuellerGrundumsatz when GU_verwenden, else Grundumsatz().
    double GewaehlterGrundumsatz() const;

    // ---- Classifications ----
    static double calcBMIneu_(double height, double weight, double fatShare);
    static QString getBMIInterPretation(double bmi);
    static QString getRuhePuls_Inter(double pulse);
    static int getRuhePuls_Inter_SkalaIndex(double pulse);
    static int getHST_SkalaIndex(double value);
    QString genFettAnteilBewertung(double fatShare) const;

private:
    bool loadRow(const QString& uid);
    QString m_bild;
    bool m_loaded = false;
};

// A text of the given length, each character drawn uniformly from the alphabet.
QString randomText(int length, const QString& alphabet);
// A text of decimal digits.
QString randomDigits(int length);

// ---- The program's current user ----
// The one user object of the run (created with id "0" on the main connection).
TKalveraUser& currentUser();
// True when the current user holds a loaded user.
bool hasCurrentUser();
// Loads uid into the current user; on failure the program has no current user.
// Emits AppEvents::userChanged() in both cases.
bool switchCurrentUser(const QString& uid);
// pindex of the user marked "letzter" (the last row read), empty when none.
QString lastActiveUserId();
// Loads the user marked "letzter" as the current user (no user when none is marked).
bool loadLastActiveUser();
