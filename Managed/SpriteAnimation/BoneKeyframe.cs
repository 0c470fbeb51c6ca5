using System;
using VantuEngine;

namespace Glidebone
{
    [Serializable]
    public class Vector3Channel
    {
        public float x, y, z;
        public float xInTangent, xOutTangent; public int xMode;
        public float yInTangent, yOutTangent; public int yMode;
        public float zInTangent, zOutTangent; public int zMode;
        public bool useX, useY, useZ;

        public Vector3Channel() : this(new Vector3(0f, 0f, 0f)) { }

        public Vector3Channel(Vector3 value)
        {
            x = value.x; y = value.y; z = value.z;
            useX = useY = useZ = true;
        }

        // Axis 0, 1, 2: x, y, z.
        public bool Uses(int axis) { return axis == 0 ? useX : axis == 1 ? useY : useZ; }

        public void Get(int axis, out float value, out float inTangent, out float outTangent)
        {
            value = axis == 0 ? x : axis == 1 ? y : z;
            inTangent = axis == 0 ? xInTangent : axis == 1 ? yInTangent : zInTangent;
            outTangent = axis == 0 ? xOutTangent : axis == 1 ? yOutTangent : zOutTangent;
        }

        public void Set(int axis, float value, float inTangent, float outTangent)
        {
            if (axis == 0) { x = value; xInTangent = inTangent; xOutTangent = outTangent; }
            else if (axis == 1) { y = value; yInTangent = inTangent; yOutTangent = outTangent; }
            else { z = value; zInTangent = inTangent; zOutTangent = outTangent; }
        }

        // A copy from a keyframe at frame 0 keys every component: that keyframe is the base pose.
        public void CopyFrom(Vector3Channel source, bool baseFrame)
        {
            x = source.x; y = source.y; z = source.z;
            xInTangent = source.xInTangent; xOutTangent = source.xOutTangent; xMode = source.xMode;
            yInTangent = source.yInTangent; yOutTangent = source.yOutTangent; yMode = source.yMode;
            zInTangent = source.zInTangent; zOutTangent = source.zOutTangent; zMode = source.zMode;
            useX = source.useX || baseFrame; useY = source.useY || baseFrame; useZ = source.useZ || baseFrame;
        }
    }

    [Serializable]
    public class AngleChannel
    {
        public float value;
        public float inTangent;
        public float outTangent;
        public int mode;
        public bool use = true;

        public void CopyFrom(AngleChannel source, bool baseFrame)
        {
            value = source.value; inTangent = source.inTangent; outTangent = source.outTangent; mode = source.mode;
            use = source.use || baseFrame;
        }
    }

    [Serializable]
    public class Vector2Channel
    {
        public float x, y;
        public float xInTangent, xOutTangent; public int xMode;
        public float yInTangent, yOutTangent; public int yMode;
        public bool useX, useY;

        public Vector2Channel() : this(0f, 0f) { }

        public Vector2Channel(float x, float y)
        {
            this.x = x; this.y = y;
            useX = useY = true;
        }

        public bool Uses(int axis) { return axis == 0 ? useX : useY; }

        public void Get(int axis, out float value, out float inTangent, out float outTangent)
        {
            value = axis == 0 ? x : y;
            inTangent = axis == 0 ? xInTangent : yInTangent;
            outTangent = axis == 0 ? xOutTangent : yOutTangent;
        }

        public void Set(int axis, float value, float inTangent, float outTangent)
        {
            if (axis == 0) { x = value; xInTangent = inTangent; xOutTangent = outTangent; }
            else { y = value; yInTangent = inTangent; yOutTangent = outTangent; }
        }

        public void CopyFrom(Vector2Channel source, bool baseFrame)
        {
            x = source.x; y = source.y;
            xInTangent = source.xInTangent; xOutTangent = source.xOutTangent; xMode = source.xMode;
            yInTangent = source.yInTangent; yOutTangent = source.yOutTangent; yMode = source.yMode;
            useX = source.useX || baseFrame; useY = source.useY || baseFrame;
        }
    }

    [Serializable]
    public class ColorChannel
    {
        public Color color;
        public float rInTangent, rOutTangent; public int rMode;
        public float gInTangent, gOutTangent; public int gMode;
        public float bInTangent, bOutTangent; public int bMode;
        public float aInTangent, aOutTangent; public int aMode;
        public bool use;
        public float blend;
        public float blendInTangent, blendOutTangent; public int blendMode;

        public ColorChannel() : this(Color.white) { }

        public ColorChannel(Color color)
        {
            this.color = color;
            use = true;
        }

        public void CopyFrom(ColorChannel source, bool baseFrame)
        {
            color = source.color;
            rInTangent = source.rInTangent; rOutTangent = source.rOutTangent; rMode = source.rMode;
            gInTangent = source.gInTangent; gOutTangent = source.gOutTangent; gMode = source.gMode;
            bInTangent = source.bInTangent; bOutTangent = source.bOutTangent; bMode = source.bMode;
            aInTangent = source.aInTangent; aOutTangent = source.aOutTangent; aMode = source.aMode;
            use = source.use || baseFrame;
            blend = source.blend;
            blendInTangent = source.blendInTangent; blendOutTangent = source.blendOutTangent; blendMode = source.blendMode;
        }
    }

    // Collider settings of a keyframe (shape 0 none, 1 box, 2 sphere).
    [Serializable]
    public class KeyframeCollider
    {
        public string tag = "";
        public int shape;
        public Vector3 center;
        public Vector3 size;
        public float radius;
        public bool useOwnerLayer = true;
        public int layer;
        public bool isTrigger = true;

        public void Reset()
        {
            tag = "";
            shape = 0;
            center = new Vector3(0f, 0f, 0f);
            size = new Vector3(0f, 0f, 0f);
            radius = 0f;
            useOwnerLayer = true;
            layer = 0;
            isTrigger = true;
        }

        public void CopyFrom(KeyframeCollider source)
        {
            tag = source.tag; shape = source.shape; center = source.center; size = source.size; radius = source.radius;
            useOwnerLayer = source.useOwnerLayer; layer = source.layer; isTrigger = source.isTrigger;
        }
    }

    // One keyframe of one bone in the authoring form of a clip: a value for every property and,
    // per property, whether this keyframe sets it.
    [Serializable]
    public class BoneKeyframe
    {
        public enum KeyKind
        {
            Empty = 0,
            Full = 1,
            Motion = 2,
            TextureOnly = 3,
        }

        public string tag = "";
        public Vector2Channel legacyPosition;
        public Vector3Channel position;
        public AngleChannel rotation;
        public Vector3Channel scale;
        public Vector2Channel quadScale;
        public ColorChannel color;
        public AtlasAsset atlas;
        public string textureKey = "";
        public KeyframeCollider collider;
        public int boneId;
        public int frame;
        public bool userTrigger;
        public bool useProperty1;
        public int property1;
        public bool useAtlas;
        public bool useTextureKey;
        public bool usePivot;
        public Vector2 pivotOffset;
        public bool useDefaultPivot = true;
        public bool useDepth;
        public int depth;
        public bool useCollider;
        public int textureIndex = -1;

        public BoneKeyframe() : this(0, KeyKind.Full) { }

        public BoneKeyframe(int boneId, KeyKind kind)
        {
            frame = 0;
            userTrigger = false;
            tag = "";
            this.boneId = boneId;
            property1 = 0;
            collider = new KeyframeCollider();
            SetKeyKind(kind);
        }

        public void SetKeyKind(KeyKind kind)
        {
            bool full = kind == KeyKind.Full;
            bool motion = full || kind == KeyKind.Motion;
            position = new Vector3Channel(new Vector3(0f, 0f, 0f));
            rotation = new AngleChannel();
            scale = new Vector3Channel(new Vector3(1f, 1f, 1f));
            quadScale = new Vector2Channel(1f, 1f);
            color = new ColorChannel(Color.white);
            useProperty1 = full;
            atlas = null;
            textureKey = "";
            pivotOffset = new Vector2(0f, 0f);
            useDefaultPivot = true;
            depth = 0;
            textureIndex = -1;

            position.useX = position.useY = rotation.use = motion;
            position.useZ = full;
            scale.useX = scale.useY = scale.useZ = full;
            quadScale.useX = quadScale.useY = full;
            color.use = full;
            useAtlas = usePivot = useDepth = useCollider = full;
            useTextureKey = full || kind == KeyKind.TextureOnly;
        }

        public bool HasAnyKey()
        {
            return userTrigger || useProperty1 || useAtlas || useTextureKey || usePivot || useDepth || useCollider ||
                   position.useX || position.useY || position.useZ || rotation.use || scale.useX || scale.useY ||
                   scale.useZ || quadScale.useX || quadScale.useY || color.use;
        }

        public void CopyFrom(BoneKeyframe source)
        {
            bool baseFrame = source.frame == 0;
            tag = source.tag;
            position.CopyFrom(source.position, baseFrame);
            rotation.CopyFrom(source.rotation, baseFrame);
            scale.CopyFrom(source.scale, baseFrame);
            quadScale.CopyFrom(source.quadScale, baseFrame);
            color.CopyFrom(source.color, baseFrame);
            atlas = source.atlas;
            textureKey = source.textureKey;
            collider.CopyFrom(source.collider);
            boneId = source.boneId;
            frame = source.frame;
            userTrigger = source.userTrigger;
            useProperty1 = source.useProperty1 || baseFrame;
            property1 = source.property1;
            useAtlas = source.useAtlas || baseFrame;
            useTextureKey = source.useTextureKey || baseFrame;
            usePivot = source.usePivot || baseFrame;
            pivotOffset = source.pivotOffset;
            useDefaultPivot = source.useDefaultPivot;
            useDepth = source.useDepth || baseFrame;
            depth = source.depth;
            useCollider = source.useCollider || baseFrame;
            textureIndex = source.textureIndex;
        }

        // Kept for stored data that names it; it changes nothing.
        public void Refresh()
        {
        }

        public void UpgradePosition()
        {
            // Only data of older versions carries the legacy channel: a keyframe without one already
            // holds its position in the current form, and moving nothing into it would wipe it.
            if (legacyPosition == null)
                return;
            bool baseFrame = frame == 0;
            Vector2Channel legacy = legacyPosition;
            position.x = legacy.x; position.y = legacy.y;
            position.xInTangent = legacy.xInTangent; position.xOutTangent = legacy.xOutTangent; position.xMode = legacy.xMode;
            position.yInTangent = legacy.yInTangent; position.yOutTangent = legacy.yOutTangent; position.yMode = legacy.yMode;
            position.useX = legacy.useX || baseFrame;
            position.useY = legacy.useY || baseFrame;
            position.useZ = baseFrame;
            position.z = 0f; position.zInTangent = 0f; position.zOutTangent = 0f; position.zMode = 0;
        }

        public void ResetColor()
        {
            color = new ColorChannel(Color.white);
            color.use = frame == 0;
        }

        public void ResetScale()
        {
            scale = new Vector3Channel(new Vector3(1f, 1f, 1f));
            scale.useX = scale.useY = scale.useZ = frame == 0;
        }

        public void ClearColliderTag()
        {
            collider.tag = "";
        }
    }
}
