#pragma once
// Opening web addresses (and local documents) in the user's browser or viewer.
#include <QString>
#include <QUrl>

// What actually opens an address; tests install a recorder instead of a browser.
class IWebOpener {
public:
    virtual ~IWebOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};
IWebOpener& webOpener();
void setWebOpener(IWebOpener* opener);  // nullptr restores the desktop's opener

// The address as a URL when it may be opened: http, https, mailto or file; an address
// without a scheme ("www.example.de") is taken as http, a local path as file. Anything
// else gives an invalid URL.
QUrl webAddressUrl(const QString& address);

// Opens the address; false (and nothing opened, nothing shown) when it is not allowed or
// no program could open it (the caller then shows the address, so it can be copied).
bool openWebAddress(const QString& address);

// Whether this system has a program for addresses of the scheme ("http", "https",
// "mailto"): a browser or mail program registered with the desktop, or for web pages the
// BROWSER variable or a known browser on the path.
bool webHandlerAvailable(const QString& scheme);
