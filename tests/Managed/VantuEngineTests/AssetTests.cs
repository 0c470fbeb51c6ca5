using System;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests
{
    public class AssetTests
    {
        [Test]
        public void SystemInformationStrings()
        {
            Assert.AreEqual(1, SystemInfo.deviceType, "a handheld device");
            Assert.IsTrue(SystemInfo.operatingSystem.StartsWith("iPhone OS "), "system name and version: " +
                                                                               SystemInfo.operatingSystem);
            Assert.IsTrue(SystemInfo.deviceModel.Length > 0 && SystemInfo.deviceName != null, "model and name");
            string identifier = SystemInfo.deviceUniqueIdentifier;
            Assert.AreEqual(36, identifier.Length, "a UUID");
            Assert.AreEqual(identifier, SystemInfo.deviceUniqueIdentifier, "kept for the run");
            // No graphics device in this host.
            Assert.AreEqual("", SystemInfo.graphicsDeviceVersion, "no device version");
            Assert.AreEqual(0, SystemInfo.graphicsShaderLevel, "no shader level");
        }

        [Test]
        public void ResourcesLoadFindsNothingAndRefusesANullType()
        {
            Assert.IsTrue(Resources.Load("Nothing/Here") == null, "no entry");
            Assert.IsTrue(Resources.Load<GameObject>("Nothing") == null, "generic form");
            Assert.AreEqual("System.NullReferenceException:(null)", Scene.Throws(() => Resources.Load("x", null)),
                            "null type");
        }

        [Test]
        public void ConvertObjectsCastsEachElementInOrder()
        {
            Assert.IsTrue(Resources.ConvertObjects<GameObject>(null) == null, "null stays null");
            Assert.AreEqual(0, Resources.ConvertObjects<GameObject>(new Object[0]).Length, "empty");
            GameObject a = new GameObject("Convert A"), b = new GameObject("Convert B");
            try
            {
                GameObject[] typed = Resources.ConvertObjects<GameObject>(new Object[] { b, a });
                Assert.IsTrue(typed.Length == 2 && typed[0] == b && typed[1] == a, "same elements, same order");
            }
            finally
            {
                Object.DestroyImmediate(a);
                Object.DestroyImmediate(b);
            }
        }

        [Test]
        public void FindObjectsOfTypeAllIncludesWhatTheSceneSearchLeavesOut()
        {
            GameObject hidden = new GameObject("Inactive For Find");
            hidden.SetActive(false);
            try
            {
                Assert.IsTrue(Array.IndexOf(Resources.FindObjectsOfTypeAll(typeof(GameObject)), hidden) >= 0,
                              "all objects");
                Assert.IsTrue(Array.IndexOf(VantuEngine.Object.FindObjectsOfType(typeof(GameObject)), hidden) < 0,
                              "the scene search leaves it out");
            }
            finally
            {
                VantuEngine.Object.DestroyImmediate(hidden);
            }
        }

        [Test]
        public void ABundleRequestWithoutItsOperationHasNoBundle()
        {
            AssetBundleCreateRequest request = new AssetBundleCreateRequest();
            request.DisableCompatibilityChecks();
            Assert.IsTrue(request.assetBundle == null, "no bundle");
        }
    }
}
