// SPDX-License-Identifier: MIT
// What the sync reads from a CalDAV server and keeps between syncs: the WebDAV answers, whole or
// cut, and the last synced state, which must read back as it was written; and the lock that keeps
// two syncs of a diary apart.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "caldav/DavXml.h"
#include "caldav/SyncError.h"
#include "caldav/SyncLock.h"
#include "caldav/SyncState.h"
#include "support/ErrorOf.h"
#include "support/ScratchDir.h"

namespace {

const QUrl kCollection("http://127.0.0.1:5232/alicia/diario/");

// As Radicale answers a sync-collection: a changed member, a removed one, a property it lacks.
const QByteArray kSyncAnswer = R"(<?xml version='1.0' encoding='utf-8'?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
  <response>
    <href>/alicia/diario/abc%40mitarvel.example.org.ics</href>
    <propstat><prop><getetag>"e1"</getetag></prop><status>HTTP/1.1 200 OK</status></propstat>
    <propstat><prop><C:calendar-data/></prop><status>HTTP/1.1 404 Not Found</status></propstat>
  </response>
  <response>
    <href>telefono.ics</href>
    <status>HTTP/1.1 404 Not Found</status>
  </response>
  <D:sync-token xmlns:D="DAV:">http://radicale.org/ns/sync/42</D:sync-token>
</multistatus>)";

TEST(DavAnswers, AMultistatusGivesEachMemberItsAddressStatusAndProperties) {
  const Multistatus answer = ReadMultistatus(kSyncAnswer, kCollection);
  ASSERT_EQ(answer.responses.size(), 2u);
  EXPECT_EQ(answer.syncToken, "http://radicale.org/ns/sync/42");
  const DavResponse& changed = answer.responses[0];
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.etag, "\"e1\"");
  EXPECT_TRUE(changed.calendarData.isEmpty());
  // The server's encoded href and the address a PUT was made for are the same resource.
  QUrl put = kCollection;
  put.setPath("/alicia/diario/abc@mitarvel.example.org.ics", QUrl::DecodedMode);
  EXPECT_EQ(ResourceKey(changed.url), ResourceKey(put));
  // A relative href is resolved against the collection.
  EXPECT_EQ(answer.responses[1].status, 404);
  EXPECT_EQ(ResourceKey(answer.responses[1].url), "/alicia/diario/telefono.ics");
}

TEST(DavAnswers, EventDataWithEscapedCharactersReadsBackAsTheServerHoldsIt) {
  const QByteArray answer = R"(<?xml version="1.0"?>
<D:multistatus xmlns:D="DAV:" xmlns:cal="urn:ietf:params:xml:ns:caldav"><D:response>
<D:href>/alicia/diario/x.ics</D:href><D:propstat><D:prop><D:getetag>"2"</D:getetag>
<cal:calendar-data>BEGIN:VCALENDAR&#13;
SUMMARY:Caf&#233; &amp; t&lt;&gt;&#13;
END:VCALENDAR&#13;
</cal:calendar-data></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
</D:multistatus>)";
  const Multistatus read = ReadMultistatus(answer, kCollection);
  ASSERT_EQ(read.responses.size(), 1u);
  EXPECT_EQ(read.responses[0].calendarData,
            "BEGIN:VCALENDAR\r\nSUMMARY:Caf\xc3\xa9 & t<>\r\nEND:VCALENDAR\r\n");
}

TEST(DavAnswers, AnAnswerCutAnywhereOrNoWebDavAtAllIsRefused) {
  for (const qsizetype cut : {qsizetype(10), kSyncAnswer.size() / 3, kSyncAnswer.size() / 2,
                              kSyncAnswer.size() - 20, kSyncAnswer.size() - 1}) {
    SCOPED_TRACE(cut);
    EXPECT_THROW(ReadMultistatus(kSyncAnswer.left(cut), kCollection), SyncError);
  }
  EXPECT_THROW(ReadMultistatus("<html><body>Bad Gateway</body></html>", kCollection), SyncError);
  EXPECT_THROW(ReadMultistatus("", kCollection), SyncError);
}

TEST(DavAnswers, DiscoveryFindsCalendarsThatHoldEventsAndThePrincipalsHomeSet) {
  const QByteArray answer = R"(<?xml version="1.0"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><response>
<href>/alicia/</href><propstat><prop>
<current-user-principal><href>/alicia/</href></current-user-principal>
<C:calendar-home-set><href>/alicia/</href></C:calendar-home-set>
<resourcetype><collection/><principal/></resourcetype>
</prop><status>HTTP/1.1 200 OK</status></propstat></response>
<response><href>/alicia/tareas/</href><propstat><prop>
<resourcetype><collection/><C:calendar/></resourcetype>
<C:supported-calendar-component-set><C:comp name="VTODO"/></C:supported-calendar-component-set>
</prop><status>HTTP/1.1 200 OK</status></propstat></response>
<response><href>/alicia/diario/</href><propstat><prop><displayname>Diario</displayname>
<resourcetype><collection/><C:calendar/></resourcetype>
<C:supported-calendar-component-set><C:comp name="VEVENT"/></C:supported-calendar-component-set>
</prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";
  const Multistatus read = ReadMultistatus(answer, QUrl("http://127.0.0.1:5232/"));
  ASSERT_EQ(read.responses.size(), 3u);
  EXPECT_FALSE(read.responses[0].isCalendar);
  EXPECT_EQ(read.responses[0].calendarHome.toString(), "http://127.0.0.1:5232/alicia/");
  EXPECT_EQ(read.responses[0].principal.toString(), "http://127.0.0.1:5232/alicia/");
  EXPECT_TRUE(read.responses[1].isCalendar);
  EXPECT_FALSE(read.responses[1].holdsEvents);
  EXPECT_TRUE(read.responses[2].isCalendar);
  EXPECT_TRUE(read.responses[2].holdsEvents);
  EXPECT_EQ(read.responses[2].displayName, "Diario");
}

TEST(SyncStateFile, TheStateReadsBackAsItWasWrittenForItsCollectionOnly) {
  ScratchDir dir;
  SyncState state;
  state.collectionUrl = kCollection.toString();
  state.syncToken = "http://radicale.org/ns/sync/42 x";
  SyncedResource resource;
  resource.url = QUrl("http://127.0.0.1:5232/alicia/diario/a%40b%20c.ics");
  resource.etag = "W/\"e 1\"";
  resource.lines = {SyncedLineOf("2099-01-01;Uno"), SyncedLineOf("2099-01-02;10:30 Dos")};
  state.resources[ResourceKey(resource.url)] = resource;
  SyncedResource empty;
  empty.url = QUrl("http://127.0.0.1:5232/alicia/diario/pasado.ics");
  state.resources[ResourceKey(empty.url)] = empty;
  SaveSyncState(dir.Path(), state);

  const SyncState read = LoadSyncState(dir.Path(), kCollection.toString());
  EXPECT_EQ(read.syncToken, state.syncToken);
  ASSERT_EQ(read.resources.size(), 2u);
  const SyncedResource& back = read.resources.at(ResourceKey(resource.url));
  EXPECT_EQ(ResourceKey(back.url), ResourceKey(resource.url));
  EXPECT_EQ(back.etag, resource.etag);
  EXPECT_EQ(back.lines, resource.lines);
  EXPECT_TRUE(read.resources.at(ResourceKey(empty.url)).etag.isEmpty());

  EXPECT_TRUE(LoadSyncState(dir.Path(), "http://127.0.0.1:5232/alicia/otro/").resources.empty());
}

TEST(SyncStateFile, ALinesHashAndDayNeverChangeBetweenRuns) {
  // Kept in the state file: a hash that changed would make every synced line look new. The
  // value is FNV-1a 64 of the line, worked out apart from the program.
  EXPECT_EQ(SyncHashOfLine("2024-03-05;Dentista"), 0x377648a75a911bd6u);
  EXPECT_EQ(SyncDayOfLine("2024-03-05;Dentista"), 20240305);
  EXPECT_EQ(SyncDayOfLine("no es una fecha"), 0);
}

// A second sync of the diary waits for the first for as long as it is told, then says so; the
// window's, told not to wait, gives way at once.
TEST(SyncLockFile, ASecondSyncWaitsForTheFirstThenSaysItIsStillRunning) {
  ScratchDir dir;
  std::optional<SyncLock> first(std::in_place, ".");
  EXPECT_EQ(ErrorOf([] { SyncLock now("."); }),
            "otra sincronización de este diario está en marcha");
  EXPECT_EQ(ErrorOf([] { SyncLock waited(".", std::chrono::seconds(1)); }),
            "otra sincronización de este diario sigue en marcha después de 1 s; vuelva a "
            "sincronizar cuando acabe");
  std::thread letGo([&first] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    first.reset();
  });
  EXPECT_EQ(ErrorOf([] { SyncLock waited(".", std::chrono::seconds(20)); }), "");
  letGo.join();
}

}  // namespace
