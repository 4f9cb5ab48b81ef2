// SPDX-License-Identifier: MIT
#include "caldav/DavXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <string>

#include "caldav/SyncError.h"

namespace {

// Reads multistatus answers into plain structs and builds the XML bodies of the requests. Reading
// goes one level deeper per function, from the answer to a response to its properties, with one
// stream reader moving forward through all of them. Each function has to consume its element up to
// the end tag, or its caller would go on at the wrong depth. Elements are recognised by namespace
// and local name, so the prefixes a server picks do not matter. The request builders share
// Document, which declares both namespaces.
const QString kDav = QStringLiteral("DAV:");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

int StatusOfLine(const QString& line) {
  // "HTTP/1.1 200 OK"
  const QStringList parts = line.simplified().split(QLatin1Char(' '));
  // A line of fewer than two words, or whose second word is not a number, gives 0, which
  // ReadResponse takes as no status.
  return parts.size() >= 2 ? parts[1].toInt() : 0;
}

bool Is(const QXmlStreamReader& xml, const QString& ns, const char* name) {
  return xml.namespaceUri() == ns && xml.name() == QLatin1String(name);
}

// The href inside the current element, resolved.
QUrl HrefInside(QXmlStreamReader& xml, const QUrl& base) {
  // Stays empty when there is no href; with several, the last one counts.
  QUrl found;
  while (xml.readNextStartElement()) {
    if (Is(xml, kDav, "href"))
      found = base.resolved(QUrl(xml.readElementText().trimmed()));
    else
      xml.skipCurrentElement();
  }
  return found;
}

void ReadProp(QXmlStreamReader& xml, const QUrl& base, DavResponse& r) {
  while (xml.readNextStartElement()) {
    if (Is(xml, kDav, "getetag")) {
      // The quotes are kept as part of the etag, so that it can go back in If-Match just as it
      // came.
      r.etag = xml.readElementText().trimmed().toUtf8();
    } else if (Is(xml, kCalDav, "calendar-data")) {
      // Not trimmed, unlike the other texts: the calendar is kept as the server wrote it.
      r.calendarData = xml.readElementText().toUtf8();
    } else if (Is(xml, kDav, "displayname")) {
      r.displayName = xml.readElementText().trimmed();
    } else if (Is(xml, kDav, "resourcetype")) {
      while (xml.readNextStartElement()) {
        if (Is(xml, kCalDav, "calendar")) r.isCalendar = true;
        // Moves to the child's end tag even after a match; otherwise the next read would look
        // inside that child instead of at its sibling.
        xml.skipCurrentElement();
      }
    } else if (Is(xml, kCalDav, "supported-calendar-component-set")) {
      bool events = false, any = false;
      while (xml.readNextStartElement()) {
        if (Is(xml, kCalDav, "comp")) {
          any = true;
          if (xml.attributes().value(QStringLiteral("name")) == QLatin1String("VEVENT"))
            events = true;
        }
        xml.skipCurrentElement();
      }
      // An empty set counts as no restriction. VTODO alone gives false, VTODO with VEVENT gives
      // true.
      r.holdsEvents = events || !any;
    } else if (Is(xml, kDav, "current-user-principal")) {
      r.principal = HrefInside(xml, base);
    } else if (Is(xml, kCalDav, "calendar-home-set")) {
      r.calendarHome = HrefInside(xml, base);
    } else {
      // An unknown property is skipped whole, or its children would be read as if they were
      // properties themselves.
      xml.skipCurrentElement();
    }
  }
}

DavResponse ReadResponse(QXmlStreamReader& xml, const QUrl& base) {
  DavResponse r;
  int ownStatus = 0, propStatus = 0;
  while (xml.readNextStartElement()) {
    if (Is(xml, kDav, "href")) {
      r.url = base.resolved(QUrl(xml.readElementText().trimmed()));
    } else if (Is(xml, kDav, "status")) {
      ownStatus = StatusOfLine(xml.readElementText());
    } else if (Is(xml, kDav, "propstat")) {
      // The properties are gathered apart because their status may come after them: whether they
      // count is known once the propstat has been read to its end.
      DavResponse props;
      int status = 0;
      while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "prop"))
          ReadProp(xml, base, props);
        else if (Is(xml, kDav, "status"))
          status = StatusOfLine(xml.readElementText());
        else
          xml.skipCurrentElement();
      }
      // Only the properties the server has count; the others come with 404.
      if (status >= 200 && status < 300) {
        propStatus = status;
        // A response can hold several propstats, so an empty value here does not wipe one that an
        // earlier propstat gave.
        if (!props.etag.isEmpty()) r.etag = props.etag;
        if (!props.calendarData.isEmpty()) r.calendarData = props.calendarData;
        if (!props.displayName.isEmpty()) r.displayName = props.displayName;
        r.isCalendar = r.isCalendar || props.isCalendar;
        r.holdsEvents = props.holdsEvents;
        if (!props.principal.isEmpty()) r.principal = props.principal;
        if (!props.calendarHome.isEmpty()) r.calendarHome = props.calendarHome;
      } else if (propStatus == 0) {
        // A failing status is kept until a successful one replaces it, and never replaces one: 404
        // then 200 gives 200, and so does 200 then 404.
        propStatus = status;
      }
    } else {
      xml.skipCurrentElement();
    }
  }
  // The response's own status wins. A removed resource in a sync-collection answer has a status of
  // its own and no properties, and so reads as 404. With neither status the result is 0, which the
  // callers do not take as a success.
  r.status = ownStatus != 0 ? ownStatus : propStatus;
  return r;
}

// The namespaces are written before any element is open, so they land on the root that body
// starts. body only writes elements: the document's start and end belong here.
QByteArray Document(const std::function<void(QXmlStreamWriter&)>& body) {
  QByteArray out;
  QXmlStreamWriter xml(&out);
  xml.writeStartDocument();
  xml.writeNamespace(kDav, QStringLiteral("D"));
  xml.writeNamespace(kCalDav, QStringLiteral("C"));
  body(xml);
  xml.writeEndDocument();
  return out;
}

}  // namespace

Multistatus ReadMultistatus(const QByteArray& body, const QUrl& requestUrl) {
  Multistatus result;
  QXmlStreamReader xml(body);
  // Catches an answer that is XML of another kind or no XML at all, such as a login page. The user
  // part is taken out of the address so that it does not reach the message.
  if (!xml.readNextStartElement() || !Is(xml, kDav, "multistatus"))
    throw SyncError("el servidor no dio una respuesta WebDAV en " +
                    requestUrl.toDisplayString(QUrl::RemoveUserInfo).toStdString());
  while (xml.readNextStartElement()) {
    if (Is(xml, kDav, "response"))
      result.responses.push_back(ReadResponse(xml, requestUrl));
    else if (Is(xml, kDav, "sync-token"))
      result.syncToken = xml.readElementText().trimmed();
    else
      xml.skipCurrentElement();
  }
  // Read to its end: an answer cut in the middle is no answer.
  while (!xml.atEnd()) xml.readNext();
  // The element loops stop at a parse error just as they do at an end tag, so this is where a cut
  // answer shows. Without the check, a listing cut after 3 of 10 responses would pass for a
  // calendar of 3 events.
  if (xml.hasError())
    throw SyncError("respuesta del servidor incompleta o ilegible en " +
                    requestUrl.toDisplayString(QUrl::RemoveUserInfo).toStdString() +
                    " (XML, línea " + std::to_string(xml.lineNumber()) + ": " +
                    xml.errorString().toStdString() + ")");
  return result;
}

QByteArray PropfindDiscovery() {
  return Document([](QXmlStreamWriter& xml) {
    xml.writeStartElement(kDav, QStringLiteral("propfind"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    xml.writeEmptyElement(kDav, QStringLiteral("resourcetype"));
    xml.writeEmptyElement(kDav, QStringLiteral("displayname"));
    xml.writeEmptyElement(kDav, QStringLiteral("current-user-principal"));
    xml.writeEmptyElement(kCalDav, QStringLiteral("calendar-home-set"));
    xml.writeEmptyElement(kCalDav, QStringLiteral("supported-calendar-component-set"));
    xml.writeEndElement();
    xml.writeEndElement();
  });
}

QByteArray PropfindSyncToken() {
  return Document([](QXmlStreamWriter& xml) {
    xml.writeStartElement(kDav, QStringLiteral("propfind"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    xml.writeEmptyElement(kDav, QStringLiteral("sync-token"));
    xml.writeEndElement();
    xml.writeEndElement();
  });
}

QByteArray CalendarQueryEtags() {
  return Document([](QXmlStreamWriter& xml) {
    xml.writeStartElement(kCalDav, QStringLiteral("calendar-query"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    xml.writeEmptyElement(kDav, QStringLiteral("getetag"));
    xml.writeEndElement();
    xml.writeStartElement(kCalDav, QStringLiteral("filter"));
    // The filters are nested because an event sits inside a calendar object: VCALENDAR outside,
    // VEVENT within it.
    xml.writeStartElement(kCalDav, QStringLiteral("comp-filter"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("VCALENDAR"));
    xml.writeStartElement(kCalDav, QStringLiteral("comp-filter"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("VEVENT"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
  });
}

QByteArray CalendarMultiget(const std::vector<QUrl>& hrefs) {
  return Document([&hrefs](QXmlStreamWriter& xml) {
    xml.writeStartElement(kCalDav, QStringLiteral("calendar-multiget"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    xml.writeEmptyElement(kDav, QStringLiteral("getetag"));
    xml.writeEmptyElement(kCalDav, QStringLiteral("calendar-data"));
    xml.writeEndElement();
    // Just the path is sent, still percent-encoded, without scheme or host. ReadResponse later
    // resolves the answer's hrefs against the request's address, which makes them whole again.
    for (const QUrl& href : hrefs)
      xml.writeTextElement(kDav, QStringLiteral("href"), href.path(QUrl::FullyEncoded));
    xml.writeEndElement();
  });
}

QByteArray SyncCollection(const QString& syncToken) {
  return Document([&syncToken](QXmlStreamWriter& xml) {
    xml.writeStartElement(kDav, QStringLiteral("sync-collection"));
    // An empty token still writes the element, and that is how the whole collection is asked for.
    xml.writeTextElement(kDav, QStringLiteral("sync-token"), syncToken);
    // Level 1 limits the report to the collection's direct members.
    xml.writeTextElement(kDav, QStringLiteral("sync-level"), QStringLiteral("1"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    xml.writeEmptyElement(kDav, QStringLiteral("getetag"));
    xml.writeEndElement();
    xml.writeEndElement();
  });
}

QString ResourceKey(const QUrl& url) {
  return url.path(QUrl::FullyDecoded);
}
