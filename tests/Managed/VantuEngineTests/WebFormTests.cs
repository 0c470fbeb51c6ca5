using System;
using System.Collections.Generic;
using System.Text;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests
{
    public class WebFormTests
    {
        private static string Body(params string[] nameValues)
        {
            WWWForm form = new WWWForm();
            for (int i = 0; i + 1 < nameValues.Length; i += 2)
                form.AddField(nameValues[i], nameValues[i + 1]);
            return Encoding.ASCII.GetString(form.data);
        }

        [Test]
        public void FormBodiesAreUrlEncoded()
        {
            string[][] cases = {
                new string[] { "", },
                new string[] { "a=1&b+c=x%26y", "a", "1", "b c", "x&y" },
                // Non-ASCII text goes as its UTF-8 bytes, two hex digits a byte.
                new string[] { "n=%C3%A9%E2%82%AC", "n", "\u00e9\u20ac" },
                // The separators, the escape and space characters themselves, and control bytes.
                new string[] { "k%3D=%25%2B%26%3D+%0A%09", "k=", "%+&= \n\t" },
                new string[] { "plain=AZaz09-_.~", "plain", "AZaz09-_.~" },
            };
            foreach (string[] c in cases)
            {
                string[] fields = new string[c.Length - 1];
                Array.Copy(c, 1, fields, 0, fields.Length);
                Assert.AreEqual(c[0], Body(fields), "body of " + string.Join(",", fields));
            }
            Assert.AreEqual(0, new WWWForm().data.Length, "an empty form has an empty body");
        }

        [Test]
        public void FormFieldsTakeTheirEncodingAndTheFormItsType()
        {
            WWWForm form = new WWWForm();
            form.AddField("t", "\u00e9", Encoding.GetEncoding("ISO-8859-1"));
            Assert.AreEqual("t=%E9", Encoding.ASCII.GetString(form.data), "Latin-1 value");
            Assert.AreEqual(1, form.headers.Count, "one header");
            Assert.AreEqual("application/x-www-form-urlencoded", form.headers["Content-Type"], "content type");
            Assert.AreEqual("x%3D%26+", Encoding.ASCII.GetString(WWWTranscoder.URLEncode(Encoding.ASCII.GetBytes("x=& "))),
                            "the transcoder on its own");
        }

        [Test]
        public void ResponseHeadersParse()
        {
            Dictionary<string, string> parsed = WWW.ParseHTTPHeaderString(
                "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\nX-Empty: \r\nBroken:nospace\r\n" +
                "no separator at all\r\nX-Twice: first\r\nX-Twice: second\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n\r\n");
            Assert.AreEqual("HTTP/1.1 200 OK", parsed["STATUS"], "status line");
            Assert.AreEqual("text/html; charset=ISO-8859-1", parsed["CONTENT-TYPE"], "upper-cased key");
            Assert.AreEqual("", parsed["X-EMPTY"], "empty value, untrimmed");
            Assert.IsTrue(!parsed.ContainsKey("BROKEN") && !parsed.ContainsKey("BROKEN:NOSPACE"),
                          "a colon without a space is skipped");
            Assert.AreEqual("second", parsed["X-TWICE"], "the last of a repeated header");
            Assert.AreEqual("b=2", parsed["SET-COOKIE"], "the last Set-Cookie line, as any repeated header");
            Assert.AreEqual(5, parsed.Count, "nothing else");

            Dictionary<string, string> noStatus = WWW.ParseHTTPHeaderString("Server: x\r\nHTTP/1.1 200 OK\r\n");
            Assert.IsTrue(noStatus.Count == 1 && noStatus["SERVER"] == "x", "a status line only counts first");
            MathCheck.Throws<ArgumentNullException>(() => WWW.ParseHTTPHeaderString(null), "null input");
        }

        [Test]
        public void DisposedRequestsRaiseAndDisposeTwiceIsHarmless()
        {
            // An empty URL starts no transfer: the request is done at once with an error.
            WWW request = new WWW("");
            Assert.IsTrue(request.isDone, "done at once");
            Assert.AreEqual("Empty URL", request.error, "error");
            Assert.AreEqual(0, request.bytes.Length, "no bytes, not null");
            Assert.AreEqual(1.0f, request.progress, "progress once done");
            request.Dispose();
            request.Dispose();
            string thrown = Scene.Throws(() => { string url = request.url; });
            Assert.AreEqual("System.NullReferenceException:WWW class has already been disposed.", thrown, "url");
            Assert.IsTrue(Scene.Throws(() => { bool done = request.isDone; }).EndsWith("already been disposed."),
                          "isDone");
            Assert.IsTrue(Scene.Throws(() => { string text = request.text; }).EndsWith("already been disposed."),
                          "text");
        }

        [Test]
        public void FinalizedHandlesAreHarmless()
        {
            // Neither a request dropped without Dispose nor an operation without a native record
            // takes the finalizer thread down.
            new WWW("");
            new AsyncOperation();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
        }
    }
}
