/*
 * Feeds randomly damaged XML to the code that reads service answers and product files, and checks
 * how that code fails rather than what it returns. Recorded answers are the raw material: one is
 * picked, changed in one to four places, then passed to the answer check and, through a fake
 * transport, to four service operations. A second test does the same with a single product list
 * written to a temporary file. Both draw their changes from one generator per test, whose seed is
 * attached to failed checks, and both limit the total time by the number of trials.
 */
#include "fake_transport.h"
#include "registration/online/download_files.h"
#include "registration/online/service_operations.h"
#include "soap_service.h"

#include <QDirIterator>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <random>

using namespace zt;
using namespace zt::online;
using namespace zt::test;

namespace {

// An unset variable or one that is not a number reads as 0 and gives the short run, so
// ZT_LONG_TESTS=yes still means 40 trials while ZT_LONG_TESTS=1 means 5000.
int trials()
{
    return qEnvironmentVariableIntValue("ZT_LONG_TESTS") ? 5000 : 40;
}

QList<QByteArray> seedAnswers()
{
    QList<QByteArray> answers;
    // Subfolders are not entered, and files come in the order the file system lists them. A seed
    // therefore picks the same answers again only while that order and the set of files stay the
    // same.
    QDirIterator it(SoapServiceFixture::answersFolder(), QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            answers.append(f.readAll());
    }
    return answers;
}

// One random change of an answer: bytes flipped, cut, repeated, or markup
// that parsers trip over put in at a random place.
QByteArray mutate(QByteArray text, std::mt19937 &random)
{
    static const QByteArray pieces[] = {
        "<",
        ">",
        "&",
        "&amp;",
        "&#0;",
        "&#x110000;",
        "\"",
        "'",
        "</soap:Body>",
        "<soap:Fault>",
        "</Root>",
        "<Root authenticationTicket=\"",
        "<![CDATA[",
        "]]>",
        "<!--",
        "<?xml version=\"1.0\"?>",
        "\xff\xfe",
        "\xc3",
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>",
        "&b;",
        "xmlns:soap=\"x\"",
        "<SystemItem id=\"\"/>",
        "<faultstring/>",
        "\0",
    };
    // Gives a position from 0 to n - 1, and 0 when n is 0, so an empty text never causes a
    // division by zero. Callers that may also choose the end of the text pass size + 1.
    const auto pick = [&](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(random() % quint64(n)); };
    const int changes = 1 + int(random() % 4);
    for (int i = 0; i < changes; ++i) {
        // Changes build on each other, so a later one may meet a text that an earlier one has
        // emptied; each case has to cope with that.
        switch (random() % 6) {
        case 0:
            if (!text.isEmpty())
                text[pick(text.size())] = char(random() & 0xff);
            break;
        case 1: {
            const qsizetype at = pick(text.size());
            // The count stays within the text: with 10 bytes and at = 7, pick(3) gives 0 to 2, so
            // 1 to 3 bytes go. On an empty text the call removes nothing.
            text.remove(at, pick(text.size() - at) + 1);
            break;
        }
        case 2: {
            const qsizetype at = pick(text.size()), n = pick(text.size() - at) + 1;
            // The copy goes in front of its source, so the piece stands twice in a row: "abcdef"
            // with at = 2 and n = 3 becomes "abcdecdef".
            text.insert(at, text.mid(at, n));
            break;
        }
        case 3: {
            const QByteArray &piece = pieces[random() % std::size(pieces)];
            text.insert(pick(text.size() + 1), piece);
            break;
        }
        case 4: {
            // Deep nesting where the answer root would be.
            const int depth = 1 + int(random() % 20000);
            // The tags are balanced, so depth alone strains the parser. Each level adds 7 bytes,
            // up to 140000 for one change.
            text.insert(pick(text.size() + 1), QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth));
            break;
        }
        // The new length runs from 0 to the full size, so this can empty the text or leave it as
        // it was.
        default: text.truncate(pick(text.size() + 1)); break;
        }
    }
    return text;
}

// Mutated answers go through the answer check and through every operation,
// with HTTP statuses that take each road: no crash, no hang, and a failure
// always carries a text.
TEST(SoapFuzz, MutatedAnswersNeverCrashOrHang)
{
    const QList<QByteArray> answers = seedAnswers();
    // Stops here if the answers folder was not found or is nearly empty; the random index below
    // also needs a list that is not empty.
    ASSERT_GE(answers.size(), 10);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    QElapsedTimer timer;
    timer.start();
    // 200 is listed twice so that about half of the trials take the road where the body decides
    // the result.
    const int statuses[] = {200, 200, 500, 404};
    for (int trial = 0; trial < trials(); ++trial) {
        const QByteArray answer = mutate(answers[qsizetype(random() % quint64(answers.size()))], random);
        const int status = statuses[random() % std::size(statuses)];

        QByteArray text;
        QString error;
        if (!CheckResults({status, answer}, &text, &error)) {
            EXPECT_FALSE(error.isEmpty());
        }

        FakeSoapTransport transport;
        // The same damaged answer is queued several times because the four operations below share
        // this transport.
        for (int i = 0; i < 6; ++i)
            transport.add(status, answer);
        SoapClient client(transport, {QStringLiteral("https://reg.example.org"), QStringLiteral("urn:reg/")});
        QString out;
        LogonResult logon;
        // Braces evaluate their elements from left to right, so the operations run in the order
        // written. The trial number varies the arguments: odd trials name a database, and the
        // remainder by 3 switches the flags of the last two operations.
        const bool results[] = {
            AuthenticationLogon(client, QStringLiteral("u"), QStringLiteral("p"), kApplicationCode,
                                trial % 2 ? QStringLiteral("club-db-2") : QString(), &logon, &error)
                || !error.isEmpty(),
            AuthenticationSystemConnect(client, QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("d"), &out,
                                        &error)
                || !error.isEmpty(),
            SettingsEventsSelect(client, QStringLiteral("t"), trial % 3 == 0, &out, &error) || !error.isEmpty(),
            IntegrationRegistrationInformationSelect(client, QStringLiteral("a"), QStringLiteral("b"),
                                                     QStringLiteral("1,2"), QStringLiteral("t"), trial % 3 == 1, &out,
                                                     &error)
                || !error.isEmpty(),
        };
        for (const bool answered : results)
            EXPECT_TRUE(answered) << "a failure without a text, trial " << trial;
    }
    // A bounded run: a few dozen trials take well under a minute even under the sanitizers.
    EXPECT_LT(timer.elapsed(), qint64(trials()) * 1000);
}

// Mutated product lists read from the products file: no crash, no hang,
// and either products or a message.
TEST(SoapFuzz, MutatedProductFilesNeverCrashOrHang)
{
    QFile seedFile(SoapServiceFixture::answersFolder() + QStringLiteral("/events_three.xml"));
    ASSERT_TRUE(seedFile.open(QIODevice::ReadOnly));
    pugi::xml_document seedDocument;
    ASSERT_TRUE(ParseXml(seedFile.readAll(), &seedDocument));
    // Nodes are only handles into seedDocument, which has to live until the list has been turned
    // into text.
    const QByteArray seed = SerializeNode(SelectFirst(ExtractSoapBody(seedDocument),
                                                      u"EventsSelectResponse/EventsSelectResult/Root/ResponseRoot/"
                                                      u"ServiceDataObject/EventList"))
                                .toUtf8();
    // Catches a path that matched nothing, and also a start tag that carries attributes, before
    // any trial runs on a useless seed.
    ASSERT_TRUE(seed.startsWith("<EventList>"));
    const unsigned randomSeed = std::random_device{}();
    std::mt19937 random(randomSeed);
    SCOPED_TRACE("seed " + std::to_string(randomSeed));
    TempDir dir;
    const QString file = dir.file(QStringLiteral("products.xml"));
    QElapsedTimer timer;
    timer.start();
    for (int trial = 0; trial < trials(); ++trial) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(mutate(seed, random) + "\r\n");
        // Closing flushes the data, so the reader opens the complete file. Truncating at each open
        // keeps the tail of a longer earlier trial out of it.
        out.close();
        QList<Product> products;
        QString message;
        const bool ok = ParseProductFile(file, &products, &message);
        // Together these two checks tie the three results: success means at least one product and
        // no message, failure means a message and no products. A readable list without products
        // therefore has to count as a failure.
        EXPECT_EQ(ok, message.isEmpty());
        EXPECT_EQ(ok, !products.isEmpty());
    }
    EXPECT_LT(timer.elapsed(), qint64(trials()) * 1000);
}

} // namespace
