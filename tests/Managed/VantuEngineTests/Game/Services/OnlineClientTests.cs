using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameServices
{
    // The clients that answer the game's own flows (profile, log-in, purchases) against a
    // loopback service.
    public class OnlineClientTests
    {
        private const float Wait = 10f;

        private static void Online(string setting, string[] replies, Action<LoopbackService> body)
        {
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            using (LoopbackService service = new LoopbackService(replies))
            using (new ServiceSetting(setting, service.Url))
            {
                float timeout = ServiceRequest.TimeoutSeconds;
                ServiceRequest.TimeoutSeconds = 1f;
                try
                {
                    body(service);
                }
                finally
                {
                    ServiceRequest.TimeoutSeconds = timeout;
                }
            }
        }

        private static string Ended(CloudTask task)
        {
            Assert.IsTrue(LoopbackService.WaitFor(() => task.IsCompleted, Wait), "the task ended");
            return task.IsFaulted ? "faulted: " + task.Failure : "ok";
        }

        private static string Obj(string id, string values)
        {
            return "{\"objectId\":\"" + id + "\",\"createdAt\":\"2024-01-02T03:04:05Z\",\"updatedAt\":\"2024-01-03T03:04:05Z\",\"values\":{" + values + "}}";
        }

        [Test]
        public void CloudObjectsAreSavedQueriedAndFetched()
        {
            string[] replies = {
                LoopbackService.Json("{\"objectId\":\"p1\",\"createdAt\":\"2024-01-02T03:04:05Z\",\"updatedAt\":\"2024-01-02T03:04:05Z\"}"),
                LoopbackService.Json("{\"objectId\":\"p1\",\"updatedAt\":\"2024-01-05T00:00:00Z\"}"),
                LoopbackService.Json("{\"results\":[" + Obj("p1", "\"coins\":{\"type\":\"int\",\"value\":12},\"vip\":{\"type\":\"bool\",\"value\":true}") + "]}"),
                LoopbackService.Json("{\"results\":[]}"),
                LoopbackService.Json("{\"results\":[" + Obj("a", "") + "," + Obj("b", "\"when\":{\"type\":\"date\",\"value\":\"2024-02-03T00:00:00Z\"}") + "]}"),
                LoopbackService.Json("{\"error\":\"no such object\"}"),
                LoopbackService.Json("{\"results\":[" + Obj("c", "\"coins\":{\"type\":\"int\",\"value\":\"12\"}") + "]}"),
                LoopbackService.Json(Obj("u9", "")),
            };
            Online(ServiceSettings.CloudBackendUrl, replies, service =>
            {
                CloudBackend.Initialize("app1", "key1");
                try
                {
                    CloudObject profile = new CloudObject("Profile");
                    profile["coins"] = 12;
                    profile.ACL = new CloudAccessList(null) { PublicRead = true };
                    Assert.AreEqual("ok", Ended(profile.SaveAsync()), "the first save");
                    Assert.AreEqual("p1", profile.ObjectId, "the save fills the id");
                    Assert.IsTrue(profile.CreatedAt.HasValue && profile.CreatedAt.Value.Day == 2, "the creation time");
                    profile["coins"] = 13;
                    Assert.AreEqual("ok", Ended(profile.SaveAsync()), "the second save");
                    Assert.AreEqual(5, profile.UpdatedAt.Value.Day, "the update time");

                    CloudTask<CloudObject> first = new CloudQuery("Profile").WhereEqualTo("socialId", "s1").FirstAsync();
                    Assert.AreEqual("ok", Ended(first), "a query with a match");
                    Assert.IsTrue(first.Result.Get<int>("coins") == 12 && first.Result.Get<bool>("vip"), "values keep their kinds");
                    CloudTask<CloudObject> none = new CloudQuery("Profile").WhereEqualTo("socialId", "s2").FirstAsync();
                    Assert.IsTrue(Ended(none) == "ok" && none.Result == null, "a query without a match");
                    CloudTask<List<CloudObject>> all = new CloudQuery("Profile").WhereContainedIn("socialId", new object[] { "a", "b" }).FindAsync();
                    Assert.IsTrue(Ended(all) == "ok" && all.Result.Count == 2, "the membership query's matches");
                    Assert.AreEqual(new DateTime(2024, 2, 3), all.Result[1].Get<DateTime>("when"), "a date-time value");
                    Assert.AreEqual("faulted: no such object", Ended(new CloudQuery("Profile").GetAsync("zz")), "an unknown id");
                    Assert.IsTrue(Ended(new CloudQuery("Profile").FindAsync()).StartsWith("faulted"), "a value that is not of its kind");
                    Assert.IsTrue(Ended(new CloudQuery("Profile").GetAsync("../admin")).StartsWith("faulted: Not an object id"), "an id that is no name");
                    CloudTask<CloudUser> login = CloudBackend.LogInAsync("s1", "token", new DateTime(2030, 1, 1, 0, 0, 0, DateTimeKind.Utc));
                    Assert.IsTrue(Ended(login) == "ok" && CloudBackend.CurrentUser == login.Result && login.Result.ObjectId == "u9", "log-in");
                    CloudBackend.LogOut();
                    Assert.IsTrue(CloudBackend.CurrentUser == null, "log-out");

                    List<LoopbackService.Request> requests = service.Requests;
                    string[] expected = {
                        "POST /classes/Profile", "POST /classes/Profile/p1", "POST /classes/Profile/query", "POST /classes/Profile/query",
                        "POST /classes/Profile/query", "GET /classes/Profile/zz", "POST /classes/Profile/query", "POST /login",
                    };
                    Assert.AreEqual(expected.Length, requests.Count, "one request each, none for a bad id");
                    for (int i = 0; i < expected.Length; i++)
                        Assert.AreEqual(expected[i], requests[i].method + " " + requests[i].path, "request " + i);
                    Assert.IsTrue(requests[0].headers["x-application-id"] == "app1" && requests[0].headers["x-client-key"] == "key1", "the ids go with the request");
                    Assert.IsTrue(requests[1].body.Contains("\"coins\":{\"type\":\"int\",\"value\":13}") && requests[1].body.Contains("\"publicRead\":true"), "the values and access list: " + requests[1].body);
                    Assert.IsTrue(requests[4].body.Contains("\"in\":[{\"type\":\"string\",\"value\":\"a\"}"), "the membership values: " + requests[4].body);
                }
                finally
                {
                    CloudBackend.ResetForTests();
                }
            });
        }

        [Test]
        public void CloudBackendStarterStartsTheBackendOnlyWithBothIds()
        {
            bool installed = Game.GameServices.Installed;
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                try
                {
                    // application id, client key, whether the backend starts
                    object[,] cases = { { "app1", "key1", true }, { "", "key1", false }, { "app1", "", false } };
                    for (int i = 0; i < cases.GetLength(0); i++)
                    {
                        CloudBackend.ResetForTests();
                        GameObject go = f.Object("starter " + i);
                        go.SetActive(false);
                        CloudBackendStarter starter = go.AddComponent<CloudBackendStarter>();
                        starter.ApplicationId = (string)cases[i, 0];
                        starter.ClientKey = (string)cases[i, 1];
                        go.SetActive(true);
                        SceneHelperFixture.Step();
                        bool started = (bool)cases[i, 2];
                        Assert.AreEqual(started, CloudBackend.Initialized, "started, case " + i);
                        if (started)
                            Assert.IsTrue(CloudBackend.ApplicationId == "app1" && CloudBackend.ClientKey == "key1", "the ids, case " + i);
                        Assert.AreEqual(started, go.GetComponent<CloudBackendStarter>() != null, "the starter stays, case " + i);
                    }
                }
                finally
                {
                    CloudBackend.ResetForTests();
                    if (!installed)
                    {
                        Game.GameServices.Uninstall();
                        LogCallbackRegistry.ResetForTests();
                    }
                }
            }
        }

        [Test]
        public void CloudTasksEndOnceOnEveryFailure()
        {
            string[] replies = { LoopbackService.Status(500, "Internal Server Error", "down"), "not http\r\n\r\n", LoopbackService.Json("[]"), null };
            Online(ServiceSettings.CloudBackendUrl, replies, service =>
            {
                CloudBackend.Initialize("app1", "key1");
                try
                {
                    for (int i = 0; i < replies.Length; i++)
                    {
                        CloudTask task = new CloudObject("Profile").SaveAsync();
                        int ends = 0;
                        task.ContinueWith(t => ends++);
                        Assert.IsTrue(Ended(task).StartsWith("faulted"), "faulted, case " + i);
                        SceneHelperFixture.Step(3, SceneHelperFixture.Frame);
                        Assert.AreEqual(1, ends, "one end, case " + i);
                    }
                }
                finally
                {
                    CloudBackend.ResetForTests();
                }
            });
        }

        [Test]
        public void SocialSessionIsCheckedKeptAndForgotten()
        {
            string[] replies = {
                LoopbackService.Json("{\"valid\":true}"), LoopbackService.Json("{\"error\":\"scope refused\"}"),
                LoopbackService.Json("{\"userId\":\"u2\",\"token\":\"t2\"}"), LoopbackService.Json("{\"id\":\"u2\"}"),
                LoopbackService.Json("{}"),
            };
            Online(ServiceSettings.SocialUrl, replies, service =>
            {
                PlayerPrefs.SetString(SocialClient.UserIdPreference, "u1");
                PlayerPrefs.SetString(SocialClient.TokenPreference, "t1");
                try
                {
                    SocialClient social = new SocialClient();
                    bool started = false;
                    social.Init(() => started = true, shown => { });
                    Assert.IsTrue(LoopbackService.WaitFor(() => started, Wait), "started");
                    Assert.IsTrue(social.LoggedIn && social.UserId == "u1" && social.AccessToken == "t1", "the kept session is good");

                    List<string> errors = new List<string>();
                    social.LogIn("public_profile", e => errors.Add(e ?? "ok"));
                    Assert.IsTrue(LoopbackService.WaitFor(() => errors.Count == 1, Wait), "log-in answered");
                    social.LogIn("public_profile", e => errors.Add(e ?? "ok"));
                    Assert.IsTrue(LoopbackService.WaitFor(() => errors.Count == 2, Wait), "log-in answered again");
                    Assert.AreEqual("scope refused|ok", string.Join("|", errors.ToArray()), "refused, then kept");
                    Assert.AreEqual("t2", PlayerPrefs.GetString(SocialClient.TokenPreference, ""), "the session is kept in the preferences");

                    string result = null;
                    social.GraphRequest("me?fields=id,picture", (text, error) => result = text + "|" + error);
                    Assert.IsTrue(LoopbackService.WaitFor(() => result != null, Wait), "the graph answered");
                    Assert.AreEqual("{\"id\":\"u2\"}|", result, "the result text");
                    social.LogPurchase(1.25);
                    Assert.IsTrue(LoopbackService.WaitFor(() => ServiceRequest.PendingCount == 0, Wait), "the purchase was logged");
                    social.LogOut();
                    Assert.IsTrue(!social.LoggedIn && !PlayerPrefs.HasKey(SocialClient.TokenPreference), "log-out forgets the session");

                    List<LoopbackService.Request> requests = service.Requests;
                    Assert.AreEqual("t1", requests[0].headers["x-social-token"], "start-up asks about the kept token");
                    Assert.AreEqual("{\"scope\":\"public_profile\"}", requests[1].body, "the scope");
                    Assert.AreEqual("GET /graph?q=me%3Ffields%3Did%2Cpicture", requests[3].method + " " + requests[3].path, "the graph query");
                    Assert.AreEqual("POST /purchases {\"amount\":1.25}", requests[4].method + " " + requests[4].path + " " + requests[4].body, "the purchase log");
                }
                finally
                {
                    PlayerPrefs.DeleteKey(SocialClient.UserIdPreference);
                    PlayerPrefs.DeleteKey(SocialClient.TokenPreference);
                }
            });
        }

        [Test]
        public void StoreProductsPurchasesAndRestore()
        {
            string products = "{\"products\":[{\"id\":\"coins100\",\"price\":\"0.99\",\"currency\":\"EUR\",\"priceText\":\"0,99 €\"}," +
                              "{\"id\":\"coins500\",\"price\":\"4.99\",\"currency\":\"eu/\"}]}";
            string[] replies = {
                LoopbackService.Json(products), LoopbackService.Json("{\"outcome\":\"completed\"}"), LoopbackService.Json("{\"outcome\":\"cancelled\"}"),
                LoopbackService.Json("{\"outcome\":\"failed\",\"error\":\"card declined\"}"), LoopbackService.Json("{\"outcome\":7}"), null,
                LoopbackService.Json("{\"restored\":[\"coins100\"]}"), LoopbackService.Json("garbage"),
            };
            Online(ServiceSettings.StoreUrl, replies, service =>
            {
                StoreClient store = new StoreClient();
                List<string> heard = new List<string>();
                store.Ready += state => heard.Add("ready " + state);
                store.PurchaseEnded += (id, outcome, text) => heard.Add(outcome + (text != null ? " " + text : ""));
                store.RestoreEnded += ok => heard.Add("restore " + ok);
                store.Start("coins100", "coins500", "bad/id");
                Assert.IsTrue(LoopbackService.WaitFor(() => heard.Count == 1, Wait), "ready");
                Assert.AreEqual("ready 1", heard[0], "one product missing: a bad currency drops it");
                Assert.IsTrue(store.PurchasingAvailable && store.Product("coins500") == null, "the kept products");
                Assert.AreEqual(0.99m, store.Product("coins100").price, "the price, read with the invariant culture");
                Assert.AreEqual("0,99 €", store.PriceText("coins100"), "the price text");
                for (int i = 0; i < 5; i++)
                {
                    store.Purchase("coins100", "payload" + i);
                    Assert.IsTrue(LoopbackService.WaitFor(() => heard.Count == 2 + i, Wait), "purchase " + i + " ended");
                }
                store.Purchase("coins500", "p");
                store.Restore();
                Assert.IsTrue(LoopbackService.WaitFor(() => heard.Count == 8, Wait), "a purchase of an unknown product and a restore");
                store.Restore();
                Assert.IsTrue(LoopbackService.WaitFor(() => heard.Count == 9, Wait), "a second restore");
                SceneHelperFixture.Step(3, SceneHelperFixture.Frame);
                Assert.AreEqual("ready 1|Completed|Cancelled|Failed card declined|Failed The store's answer has no usable outcome|Failed " +
                                ServiceRequest.TimedOutText + "|Failed The store has no product coins500|restore True|restore False",
                                string.Join("|", heard.ToArray()), "one outcome each");
                List<LoopbackService.Request> requests = service.Requests;
                Assert.AreEqual("GET /products?ids=coins100,coins500", requests[0].method + " " + requests[0].path, "the product list");
                Assert.AreEqual("{\"product\":\"coins100\",\"payload\":\"payload0\"}", requests[1].body, "the purchase");
                Assert.AreEqual(8, requests.Count, "no request for the unknown product");
            });
        }
    }
}
