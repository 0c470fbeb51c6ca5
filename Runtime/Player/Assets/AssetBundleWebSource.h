#pragma once
// Asset bundles from web requests. A download's files become an AssetBundleSource: the
// entries of its stream, whose bytes stay in the stream's memory blocks, and an owner that
// holds a reference to the download while the bundle lives and remembers the bundle's
// instance ID in the download, so that the same request always yields the same bundle. A
// cached request's files were moved into its web cache folder; they are read back into memory
// blocks of the owner's own, so the bundle can be unloaded like any other. Main thread only.
#include <string>

#include "Runtime/Player/Assets/AssetBundleSource.h"

class AssetBundle;
class WebFileDownload;
class WWW;

// The source of a finished download's in-memory stream. Its owner (null when the download has
// no stream) starts with one reference, the caller's, given back with owner->Release(). A
// download that failed, or whose directory was never read, gives a source without a directory.
AssetBundleSource MakeWebStreamBundleSource(WebFileDownload& download);
// The files a cached download committed to `folder`, read into memory; false (nothing owned)
// with the reason in `error` when one is missing or has not the size its directory gives.
bool MakeWebCacheBundleSource(WebFileDownload& download, const std::string& folder, AssetBundleSource& source,
                              std::string& error);

// The bundle of a finished request: null while it is not done, for a response that is no
// bundle and for a failed download. Waits for the download's worker first.
AssetBundle* GetAssetBundleFromWebRequest(WWW& request);
