using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameServices
{
    public class ServiceClientTests
    {
        private const float Wait = 10f;

        // Runs body with a coroutine host, short request time-outs and no service settings, and
        // puts every global back.
        private static void WithHost(Action<SceneHelperFixture> body)
        {
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                CoroutineHost host = f.Object("host").AddComponent<CoroutineHost>();
                float timeout = ServiceRequest.TimeoutSeconds;
                ServiceRequest.TimeoutSeconds = 1f;
                try
                {
                    body(f);
                }
                finally
                {
                    ServiceRequest.TimeoutSeconds = timeout;
                    ServiceRequest.ResetForTests();
                    Object.DestroyImmediate(host.gameObject);
                }
            }
        }

        private sealed class RateAnswer
        {
            public int calls;
            public bool success;
            public float rate;
        }

        private static RateAnswer AskRate(string from, string to)
        {
            RateAnswer answer = new RateAnswer();
            GameUtils.RequestExchangeRate((ok, rate, product, target) =>
            {
                answer.calls++;
                answer.success = ok;
                answer.rate = rate;
            }, new StoreProduct { currencyCode = from }, to);
            LoopbackService.WaitFor(() => answer.calls > 0, Wait);
            // A second answer would come in the frames after the first.
            SceneHelperFixture.Step(3, SceneHelperFixture.Frame);
            return answer;
        }

        [Test]
        public void ExchangeRateNeedsNoRequestForEqualOrRefusedCodes()
        {
            WithHost(f =>
            {
                using (LoopbackService service = new LoopbackService())
                {
                    string[,] cases = { { "USD", "USD", "1" }, { "EUR", "USD", "-1" }, { "eur", "USD", "-1" },
                                        { "EU/", "USD", "-1" }, { "EURO", "USD", "-1" }, { null, "USD", "-1" }, { "EUR", "U D", "-1" } };
                    // Off: no setting at all; then with a service, the codes are still refused first.
                    foreach (bool withService in new[] { false, true })
                    {
                        using (withService ? new ServiceSetting(ServiceSettings.ExchangeRateUrl, service.Url) : null)
                        {
                            for (int i = 0; i < cases.GetLength(0); i++)
                            {
                                if (withService && i == 1)
                                    continue;
                                RateAnswer answer = AskRate(cases[i, 0], cases[i, 1]);
                                Assert.AreEqual(1, answer.calls, "one answer, case " + i);
                                Assert.AreEqual(cases[i, 2] == "1", answer.success, "success, case " + i);
                                Assert.AreEqual(float.Parse(cases[i, 2]), answer.rate, "rate, case " + i);
                            }
                        }
                    }
                    Assert.AreEqual(0, service.Connections, "the service saw nothing");
                }
            });
        }

        [Test]
        public void ExchangeRateRepliesAreReadDefensively()
        {
            WithHost(f =>
            {
                string deep = new string('[', 100) + new string(']', 100);
                // reply (null: never answers), success, rate
                object[,] cases = {
                    { LoopbackService.Json("{\"success\":true,\"rate\":0.5}"), true, 0.5f },
                    { LoopbackService.Json("{\"success\":false,\"error\":\"unknown currency\"}"), false, -1f },
                    { LoopbackService.Status(404, "Not Found", "{\"error\":\"gone\"}"), false, -1f },
                    { LoopbackService.Json("not json"), false, -1f },
                    { LoopbackService.Json("{\"success\":\"yes\",\"rate\":0.5}"), false, -1f },
                    { LoopbackService.Json("{\"success\":true,\"rate\":\"0.5\"}"), false, -1f },
                    { LoopbackService.Json("{\"success\":true}"), false, -1f },
                    { LoopbackService.Json("{\"success\":true,\"rate\":-2}"), false, -1f },
                    { LoopbackService.Json("{\"success\":true,\"rate\":0}"), false, -1f },
                    { LoopbackService.Json("{\"success\":true,\"rate\":1e300}"), false, -1f },
                    { LoopbackService.Json("{\"success\":true,\"rate\":" + deep + "}"), false, -1f },
                    { LoopbackService.Json("{\"success\":true,\"rate\":\"" + new string('x', ServiceRequest.MaxReplyBytes) + "\"}"), false, -1f },
                    { "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"success\":true", false, -1f },
                    { "this is not HTTP at all\r\n\r\n", false, -1f },
                    { "", false, -1f },
                    { null, false, -1f },
                };
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    using (LoopbackService service = new LoopbackService((string)cases[i, 0]))
                    using (new ServiceSetting(ServiceSettings.ExchangeRateUrl, service.Url + "/"))
                    {
                        RateAnswer answer = AskRate("EUR", "USD");
                        Assert.AreEqual(1, answer.calls, "one answer, case " + i);
                        Assert.AreEqual(cases[i, 1], answer.success, "success, case " + i);
                        Assert.AreEqual(cases[i, 2], answer.rate, "rate, case " + i);
                        List<LoopbackService.Request> requests = service.Requests;
                        Assert.AreEqual(1, requests.Count, "one request, case " + i);
                        Assert.AreEqual("GET /convert?from=EUR&to=USD&amount=1", requests[0].method + " " + requests[0].path, "the address, case " + i);
                    }
                }
            });
        }

        [Test]
        public void ARefusedConnectionFailsOnce()
        {
            WithHost(f =>
            {
                string url;
                using (LoopbackService gone = new LoopbackService())
                    url = gone.Url;
                using (new ServiceSetting(ServiceSettings.ExchangeRateUrl, url))
                {
                    RateAnswer answer = AskRate("EUR", "USD");
                    Assert.AreEqual(1, answer.calls, "one answer");
                    Assert.IsTrue(!answer.success && answer.rate == -1f, "a failure");
                }
            });
        }

        [Test]
        public void AnalyticsQueuesInOrderAndSendsWhatTheServiceAccepts()
        {
            WithHost(f =>
            {
                AnalyticsClient analytics = new AnalyticsClient();
                analytics.Area = "Area001";
                analytics.DesignEvent("Level:Block001", 3f);
                analytics.Area = "Area002";
                analytics.BusinessEvent("Level:Shop002:coins", "EUR", 199);
                analytics.UserEvent("a", "b", "c", "d", "e");
                Assert.AreEqual("design Level:Block001 in Area001|business Level:Shop002:coins in Area002|user  in Area002",
                                string.Join("|", analytics.Describe().ToArray()), "queued in order with their areas");
                using (LoopbackService service = new LoopbackService())
                {
                    analytics.SendQueue();
                    SceneHelperFixture.Step(3, SceneHelperFixture.Frame);
                    Assert.AreEqual(0, service.Connections, "no endpoint: nothing sent");
                }
                Assert.AreEqual(3, analytics.QueuedCount, "kept while off");

                string[] replies = {
                    LoopbackService.Status(503, "Service Unavailable", "busy"), LoopbackService.Json("{\"accepted\":\"all\"}"),
                    LoopbackService.Json("{\"accepted\":2}"), LoopbackService.Json("{\"accepted\":1}"),
                };
                using (LoopbackService service = new LoopbackService(replies))
                using (new ServiceSetting(ServiceSettings.AnalyticsUrl, service.Url))
                using (new ServiceSetting(ServiceSettings.AnalyticsKey, "k3y"))
                {
                    // queue count after each send
                    int[] left = { 3, 3, 1, 0 };
                    for (int i = 0; i < left.Length; i++)
                    {
                        analytics.SendQueue();
                        Assert.IsTrue(LoopbackService.WaitFor(() => ServiceRequest.PendingCount == 0, Wait), "send " + i + " ended");
                        Assert.AreEqual(left[i], analytics.QueuedCount, "queue after send " + i);
                    }
                    List<LoopbackService.Request> requests = service.Requests;
                    Assert.AreEqual(4, requests.Count, "four posts");
                    LoopbackService.Request first = requests[0];
                    Assert.AreEqual("POST /events", first.method + " " + first.path, "the address");
                    Assert.AreEqual("k3y", first.headers["x-analytics-key"], "the key");
                    string error;
                    Dictionary<string, object> body = JsonReader.ParseObject(first.body, out error);
                    Assert.IsTrue(body != null, "a JSON body: " + error);
                    List<object> events = (List<object>)body["events"];
                    Assert.AreEqual(3, events.Count, "every queued event");
                    Dictionary<string, object> business = (Dictionary<string, object>)events[1];
                    Assert.AreEqual("business Level:Shop002:coins Area002 EUR 199",
                                    business["kind"] + " " + business["id"] + " " + business["area"] + " " + business["currency"] + " " + business["amount"], "an event's members");
                    Assert.IsTrue(body["user"] is string, "the user id");
                    Assert.AreEqual(1, ((List<object>)JsonReader.ParseObject(requests[3].body, out error)["events"]).Count, "the last send carries what was left");
                }
            });
        }

        [Test]
        public void AnalyticsQueueDropsTheOldestPastItsBound()
        {
            AnalyticsClient analytics = new AnalyticsClient();
            List<string> lines = SceneHelperFixture.Logged(() =>
            {
                for (int i = 0; i < AnalyticsClient.MaxQueued + 3; i++)
                    analytics.DesignEvent("e" + i, null);
            });
            Assert.AreEqual(AnalyticsClient.MaxQueued, analytics.QueuedCount, "bounded");
            Assert.AreEqual("design e3 in ", analytics.Describe()[0], "the oldest dropped");
            Assert.AreEqual(1, lines.FindAll(l => l.Contains("queue is full")).Count, "one warning");
        }

        [Test]
        public void CrashReporterKeepsABoundedTrailAndSendsOneReport()
        {
            WithHost(f =>
            {
                CrashReporterClient reporter = new CrashReporterClient();
                for (int i = 0; i < CrashReporterClient.MaxBreadcrumbs + 2; i++)
                    reporter.LeaveBreadcrumb(i == CrashReporterClient.MaxBreadcrumbs + 1 ? new string('x', 1000) : "step " + i);
                List<string> trail = reporter.Breadcrumbs;
                Assert.AreEqual(CrashReporterClient.MaxBreadcrumbs, trail.Count, "the ring's bound");
                Assert.AreEqual("step 2", trail[0], "the oldest go first");
                Assert.AreEqual(CrashReporterClient.MaxBreadcrumbLength, trail[trail.Count - 1].Length, "a long breadcrumb is cut");
                reporter.SetValue("LastError", "boom");
                reporter.SetUserName("u1");

                using (LoopbackService service = new LoopbackService(LoopbackService.Json("{}"), LoopbackService.Json("{}")))
                using (new ServiceSetting(ServiceSettings.CrashReportUrl, service.Url))
                {
                    try
                    {
                        reporter.Listen();
                        Debug.Log("not an exception");
                        Debug.LogException(new InvalidOperationException("first failure"));
                        Debug.LogException(new InvalidOperationException("second failure"));
                        Assert.IsTrue(LoopbackService.WaitFor(() => ServiceRequest.PendingCount == 0, Wait), "the report went out");
                    }
                    finally
                    {
                        reporter.StopListening();
                        LogCallbackRegistry.ResetForTests();
                    }
                    List<LoopbackService.Request> requests = service.Requests;
                    Assert.AreEqual(1, requests.Count, "one report a run");
                    string error;
                    Dictionary<string, object> report = JsonReader.ParseObject(requests[0].body, out error);
                    Assert.AreEqual("POST /reports", requests[0].method + " " + requests[0].path, "the address");
                    Assert.IsTrue(((string)report["message"]).Contains("first failure"), "the first exception's message");
                    Assert.AreEqual("u1", report["user"], "the user name");
                    Assert.AreEqual("boom", ((Dictionary<string, object>)report["values"])["LastError"], "the values");
                    Assert.AreEqual(CrashReporterClient.MaxBreadcrumbs, ((List<object>)report["breadcrumbs"]).Count, "the breadcrumbs");
                }
            });
        }

        [Test]
        public void ServicesThatAreOffAnswerInTheNextFrame()
        {
            WithHost(f =>
            {
                CloudBackend.ResetForTests();
                try
                {
                    // Objects are made, filled and read with no initializer run.
                    CloudObject store = new CloudObject("Profile");
                    store["coins"] = 12;
                    store["name"] = "Ann";
                    store["when"] = new DateTime(2024, 1, 2, 0, 0, 0, DateTimeKind.Utc);
                    store.Set("list", new List<int>());
                    Assert.AreEqual(12L, store["coins"], "an integer keeps its kind");
                    Assert.AreEqual(12, store.Get<int>("coins"), "read as an int");
                    Assert.IsTrue(store.ContainsKey("name") && !store.ContainsKey("list"), "a value of no known kind is refused");
                    Assert.AreEqual(0.0, store.Get<double>("name"), "a text read as a number gives nothing");
                    Assert.AreEqual("", store.ObjectId, "never saved");
                    Assert.IsTrue(CloudBackend.CurrentUser == null, "no current user");

                    List<string> ended = new List<string>();
                    Action<CloudTask> note = t => ended.Add(t.IsFaulted + " " + t.Failure);
                    store.SaveAsync().ContinueWith(note);
                    new CloudQuery("Profile").WhereEqualTo("name", "Ann").FirstAsync().ContinueWith(note);
                    new CloudQuery("Profile").WhereContainedIn("id", new object[] { "a", "b" }).FindAsync().ContinueWith(note);
                    CloudBackend.LogInAsync("u", "t", DateTime.UtcNow).ContinueWith(note);
                    Assert.AreEqual(0, ended.Count, "nothing ends at once");
                    SceneHelperFixture.Step(2, SceneHelperFixture.Frame);
                    Assert.AreEqual(4, ended.Count, "each ends once, by the next frame");
                    Assert.IsTrue(ended.TrueForAll(e => e == "True " + CloudBackend.NotStartedText), string.Join("|", ended.ToArray()));

                    CloudBackend.Initialize("app", "key");
                    ended.Clear();
                    new CloudQuery("Profile").GetAsync("x1").ContinueWith(note);
                    SceneHelperFixture.Step(2, SceneHelperFixture.Frame);
                    Assert.AreEqual("True " + CloudBackend.NotConfiguredText, string.Join("|", ended.ToArray()), "started but no endpoint");
                }
                finally
                {
                    CloudBackend.ResetForTests();
                }

                SocialClient social = new SocialClient();
                List<string> heard = new List<string>();
                social.Init(() => heard.Add("started " + social.LoggedIn), shown => heard.Add("shown " + shown));
                social.LogIn("public_profile", error => heard.Add("login " + error));
                social.GraphRequest("me?fields=id", (result, error) => heard.Add("graph " + error));
                social.LogPurchase(1.5);
                SceneHelperFixture.Step(2, SceneHelperFixture.Frame);
                social.RaiseHideGame(false);
                Assert.AreEqual("started False|login " + SocialClient.NotConfiguredText + "|graph " + SocialClient.NotConfiguredText + "|shown False",
                                string.Join("|", heard.ToArray()), "the social network's answers");

                StoreClient store2 = new StoreClient();
                heard.Clear();
                store2.Ready += state => heard.Add("ready " + state);
                store2.PurchaseEnded += (id, outcome, text) => heard.Add("purchase " + id + " " + outcome);
                store2.RestoreEnded += ok => heard.Add("restore " + ok);
                store2.Start();
                store2.Purchase("coins100", "payload");
                store2.Restore();
                SceneHelperFixture.Step(2, SceneHelperFixture.Frame);
                Assert.AreEqual("ready 2|purchase coins100 Failed|restore False", string.Join("|", heard.ToArray()), "the store's outcomes");
                Assert.IsTrue(!store2.PurchasingAvailable && store2.Product("coins100") == null && store2.PriceText("coins100") == "", "no products");
            });
        }

        // A reply is cancelled as soon as its received bytes pass the limit: a server that streams
        // far more gets only a little of it written.
        [Test]
        public void ARepliesPastItsLimitIsCancelledWhileItArrives()
        {
            WithHost(f =>
            {
                const long streamed = 64L << 20;
                using (LoopbackService service = new LoopbackService(LoopbackService.Streamed(streamed)))
                {
                    ServiceReply reply = null;
                    ServiceRequest.Send(service.Url + "/session", null, null, r => reply = r);
                    Assert.IsTrue(LoopbackService.WaitFor(() => reply != null && service.StreamsEnded == 1, Wait), "ended");
                    Assert.AreEqual(ServiceRequest.TooLargeText, reply.error, "refused as too large");
                    Assert.IsTrue(service.StreamedBytes < streamed / 4, "cancelled while arriving: " + service.StreamedBytes + " bytes written");
                }
            });
        }

        [Test]
        public void AServiceThatNeverAnswersTimesOut()
        {
            WithHost(f =>
            {
                using (LoopbackService service = new LoopbackService((string)null))
                using (new ServiceSetting(ServiceSettings.ExchangeRateUrl, service.Url))
                {
                    ServiceReply reply = null;
                    ServiceRequest.Send(service.Url + "/slow", null, null, r => reply = r);
                    Assert.IsTrue(LoopbackService.WaitFor(() => reply != null, Wait), "ended");
                    Assert.AreEqual(ServiceRequest.TimedOutText, reply.error, "at the time-out");
                }
            });
        }

        [Test]
        public void StartersStartTheirServicesOnce()
        {
            WithHost(f =>
            {
                AttributionClient.ResetForTests();
                AdNetworkClient.ResetForTests();
                try
                {
                    // app id, signature, enabled after start, client started
                    string[,] ads = { { "", "sig", "False" }, { "app", "", "False" }, { "app", "sig", "True" } };
                    for (int i = 0; i < ads.GetLength(0); i++)
                    {
                        GameObject holder = f.Object("ads " + i);
                        holder.SetActive(false);
                        AdNetworkStarter ad = holder.AddComponent<AdNetworkStarter>();
                        ad.appId = ads[i, 0];
                        ad.appSignature = ads[i, 1];
                        holder.SetActive(true);
                        SceneHelperFixture.Step();
                        Assert.AreEqual(ads[i, 2], ad.enabled.ToString(), "enabled, case " + i);
                        Assert.AreEqual(ads[i, 2], AdNetworkClient.Started.ToString(), "the ad client, case " + i);
                        Assert.AreEqual(ads[i, 2], ad.started.ToString(), "started, case " + i);
                        Object.DestroyImmediate(holder);
                    }

                    GameObject first = f.Object("attribution");
                    first.SetActive(false);
                    AttributionStarter starter = first.AddComponent<AttributionStarter>();
                    starter.appToken = "tok";
                    starter.eventTokens = new[] {
                        new EventTokenPair { eventName = "purchase", token = "p1" },
                        new EventTokenPair { eventName = "purchase", token = "p2" },
                        new EventTokenPair { eventName = "level", token = "l1" },
                    };
                    List<string> lines = SceneHelperFixture.Logged(() => first.SetActive(true));
                    Assert.IsTrue(lines.Exists(l => l.Contains("listed twice")), "the duplicate is reported");
                    Assert.AreEqual("p1", AttributionStarter.GetEventToken("purchase"), "the first token of a duplicate");
                    Assert.AreEqual("l1", AttributionStarter.GetEventToken("level"), "a token");
                    Assert.AreEqual(null, AttributionStarter.GetEventToken("unknown"), "a name not in the table");
                    Assert.IsTrue(AttributionClient.Started && AttributionClient.Mode == 1 && AttributionClient.LogLevel == 3, "started with mode 1 and log level 3");

                    AttributionClient.ResetForTests();
                    GameObject second = f.Object("second attribution");
                    second.SetActive(false);
                    AttributionStarter later = second.AddComponent<AttributionStarter>();
                    later.appToken = "other";
                    later.eventTokens = new[] { new EventTokenPair { eventName = "purchase", token = "x" } };
                    second.SetActive(true);
                    Assert.IsTrue(second == null, "a later starter removes its own object");
                    Assert.IsTrue(AttributionStarter.instance == starter && !AttributionClient.Started, "nothing rebuilt or started again");
                    Assert.AreEqual("p1", AttributionStarter.GetEventToken("purchase"), "the first table stays");

                    AttributionClient.TrackEvent("l1", new Dictionary<string, string> { { "level", "3" } });
                    Assert.AreEqual(1, AttributionClient.Tracked.Count, "kept for reading while off");
                    Object.DestroyImmediate(first);
                }
                finally
                {
                    AttributionClient.ResetForTests();
                    AdNetworkClient.ResetForTests();
                    Game.GameServices.Uninstall();
                    LogCallbackRegistry.ResetForTests();
                }
            });
        }

        [Test]
        public void AttributionPostsItsStartAndEvents()
        {
            WithHost(f =>
            {
                AttributionClient.ResetForTests();
                using (LoopbackService service = new LoopbackService(LoopbackService.Json("{}"), LoopbackService.Json("{}"),
                                                                     LoopbackService.Json("{}")))
                using (new ServiceSetting(ServiceSettings.AttributionUrl, service.Url))
                {
                    try
                    {
                        AttributionClient.Start("tok", 1, 3, true);
                        AttributionClient.TrackEvent("l1", new Dictionary<string, string> { { "level", "3" } });
                        Assert.AreEqual(1, AttributionClient.HeldCount, "held while buffering");
                        AttributionClient.Flush();
                        Assert.IsTrue(LoopbackService.WaitFor(() => ServiceRequest.PendingCount == 0, Wait), "sent");
                        List<LoopbackService.Request> requests = service.Requests;
                        Assert.AreEqual(2, requests.Count, "the start and the event");
                        requests.Sort((a, b) => string.CompareOrdinal(b.path, a.path));
                        Assert.AreEqual("/start {\"appToken\":\"tok\",\"mode\":1,\"logLevel\":3}", requests[0].path + " " + requests[0].body, "the start");
                        Assert.AreEqual("/events {\"appToken\":\"tok\",\"token\":\"l1\",\"parameters\":{\"level\":\"3\"}}", requests[1].path + " " + requests[1].body, "the event");
                    }
                    finally
                    {
                        AttributionClient.ResetForTests();
                    }
                }
            });
        }
    }
}
